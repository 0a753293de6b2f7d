# The scene data are made on the build machine by quor-bake, a host program: either the one
# named by QUOR_BAKE_EXECUTABLE, or one built from tools/ in a host tree of its own, whose
# tests then run with this build's.
set(QUOR_BAKE_EXECUTABLE "" CACHE FILEPATH "quor-bake to run (empty: build it for the host)")

if(QUOR_BAKE_EXECUTABLE)
  set(quor_bake ${QUOR_BAKE_EXECUTABLE})
  set(quor_bake_target "")
else()
  include(ExternalProject)
  set(host_tools_dir ${PROJECT_BINARY_DIR}/host-tools)
  set(quor_bake ${host_tools_dir}/bake/quor-bake)
  set(quor_bake_target host_tools)
  # The host's own compiler and flags: nothing of this build's target is passed on.
  ExternalProject_Add(host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools
    BINARY_DIR ${host_tools_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DQUOR_SANITIZE=${QUOR_SANITIZE}
               -DBUILD_TESTING=${BUILD_TESTING} -DQUOR_FUZZ=${QUOR_FUZZ}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${quor_bake})
  if(BUILD_TESTING)
    # The host tree's tests exist once it is configured, during the build.
    set(host_tests ${PROJECT_BINARY_DIR}/host-tools-tests.cmake)
    file(WRITE ${host_tests}
         "include(\"${host_tools_dir}/tests/tools/bake/CTestTestfile.cmake\" OPTIONAL)\n")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${host_tests})
  endif()
endif()

list(TRANSFORM QUOR_SCENE_FILES PREPEND ${QUOR_BIN_DIR}/ OUTPUT_VARIABLE scene_data_files)

list(TRANSFORM QUOR_ICON_SIZES REPLACE "(.+)" "${QUOR_ICON_DIR}/quor-\\1.png"
  OUTPUT_VARIABLE icon_files)
list(APPEND icon_files ${QUOR_ICON_DIR}/quor-icon.argb ${QUOR_ICON_DIR}/quor.ico)

add_custom_command(
  OUTPUT ${scene_data_files} ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUOR_BIN_DIR} ${QUOR_ICON_DIR}
  COMMAND ${quor_bake} --out ${QUOR_BIN_DIR} --icons ${QUOR_ICON_DIR}
  DEPENDS ${quor_bake} ${quor_bake_target}
  COMMENT "Baking the scene data files into ${QUOR_BIN_DIR} and the icons into ${QUOR_ICON_DIR}"
  VERBATIM)
add_custom_target(scene_data ALL
  DEPENDS ${scene_data_files} ${icon_files})

# The Windows build's baker, quor-bake.exe: tools/ again, cross-built for 64-bit Windows in a
# tree of its own, with the Embree and Assimp that scripts/build-bake-libs made (QUOR_BAKE_LIBS,
# which scripts/build-windows passes); its tests run with this build's, under 64-bit Wine.
set(QUOR_BAKE_LIBS "" CACHE STRING "Embree's and Assimp's folders for quor-bake.exe")
if(WIN32 AND QUOR_BAKE_LIBS)
  include(ExternalProject)
  set(windows_tools_dir ${PROJECT_BINARY_DIR}/bake-x86_64)
  string(REPLACE ";" "|" bake_libs "${QUOR_BAKE_LIBS}")
  ExternalProject_Add(windows_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools
    BINARY_DIR ${windows_tools_dir}
    LIST_SEPARATOR |
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/x86_64-w64-mingw32.cmake
               -DCMAKE_BUILD_TYPE=Release -DQUOR_BAKE_LIBS=${bake_libs}
               -DBUILD_TESTING=${BUILD_TESTING} -DQUOR_LINUX_BAKE=${quor_bake}
               -DQUOR_LINUX_BIN_DIR=${QUOR_LINUX_BUILD_DIR}/bin
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy ${windows_tools_dir}/bake/quor-bake.exe
                    ${QUOR_BIN_DIR}/quor-bake.exe
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${QUOR_BIN_DIR}/quor-bake.exe)
  if(BUILD_TESTING)
    set(windows_tests ${PROJECT_BINARY_DIR}/windows-tools-tests.cmake)
    file(WRITE ${windows_tests}
         "include(\"${windows_tools_dir}/tests/tools/bake/CTestTestfile.cmake\" OPTIONAL)\n")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
                 ${windows_tests})
  endif()
endif()
