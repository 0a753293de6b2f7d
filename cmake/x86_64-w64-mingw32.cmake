# Cross-compiling for 64-bit Windows (the baker, quor-bake.exe) with Debian's MinGW-w64 x86-64
# tool chain in its POSIX threads flavour (std::thread, which the baker's parallel loops use).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# QUOR_BAKE_LIBS: the folders of the libraries cross-built for it (scripts/build-bake-libs).
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QUOR_BAKE_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests run as 64-bit Windows programs under Wine.
find_program(QUOR_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUOR_WINE64 wine64)
if(QUOR_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUOR_WINE64})
endif()
