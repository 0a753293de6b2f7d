# The Linux program: what differs from the Windows build, for CMakeLists.txt. Every library is
# the i386 one (the toolchain file's library architecture) through an imported target.
set(OpenGL_GL_PREFERENCE LEGACY)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
# Xlib, and XCB for reading every framebuffer configuration from the server in one request.
find_package(X11 REQUIRED COMPONENTS xcb X11_xcb)
find_package(PNG REQUIRED)

# FindX11 has no target for xcb-glx.
if(NOT TARGET X11::xcb_glx)
  find_library(QUOR_XCB_GLX_LIBRARY NAMES xcb-glx REQUIRED)
  find_path(QUOR_XCB_GLX_INCLUDE_DIR xcb/glx.h REQUIRED)
  add_library(X11::xcb_glx UNKNOWN IMPORTED)
  set_target_properties(X11::xcb_glx PROPERTIES
    IMPORTED_LOCATION ${QUOR_XCB_GLX_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${QUOR_XCB_GLX_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES X11::xcb)
endif()

# The i386 freeglut: pkg-config would name the host's 64-bit one.
find_library(QUOR_GLUT_LIBRARY NAMES glut REQUIRED NO_DEFAULT_PATH
             PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
add_library(GLUT::GLUT UNKNOWN IMPORTED)
set_target_properties(GLUT::GLUT PROPERTIES IMPORTED_LOCATION ${QUOR_GLUT_LIBRARY})
