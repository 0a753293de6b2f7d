# The Windows program: what differs from the Linux build, for CMakeLists.txt.
enable_language(RC)

# The C and C++ runtimes linked in, so that quor.exe needs only the DLLs Windows ships.
target_link_options(quor_options INTERFACE -static -static-libgcc -static-libstdc++)
target_compile_definitions(quor_options INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN)
# The shared file code's POSIX calls, as the Windows C runtime has them.
target_compile_options(quor_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-include${PROJECT_SOURCE_DIR}/platform/windows/win32_posix.h>)

find_package(OpenGL REQUIRED COMPONENTS OpenGL)

# freeglut, cross-built from Debian's source package by scripts/fetch-freeglut.
set(QUOR_FREEGLUT_DIR "${CMAKE_BINARY_DIR}/freeglut" CACHE PATH "The cross-built freeglut")
find_library(QUOR_GLUT_LIBRARY NAMES freeglut_static REQUIRED NO_DEFAULT_PATH
             PATHS ${QUOR_FREEGLUT_DIR}/lib NO_CMAKE_FIND_ROOT_PATH)
add_library(GLUT::GLUT STATIC IMPORTED)
set_target_properties(GLUT::GLUT PROPERTIES
  IMPORTED_LOCATION ${QUOR_GLUT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${QUOR_FREEGLUT_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS FREEGLUT_STATIC
  INTERFACE_LINK_LIBRARIES "OpenGL::GLU;OpenGL::GL;winmm;gdi32")
