# The 32-bit x86 Linux target on an x86-64 Debian machine (gcc or clang with -m32 and the
# i386 multiarch libraries). -m32 is part of the compiler command, so flags given with
# -DCMAKE_CXX_FLAGS=... add to it instead of replacing it. CC and CXX choose the compilers.
# Not a cross build: the build machine runs the 32-bit programs itself (the baker, the tests).
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(quor_c_compiler gcc)
set(quor_cxx_compiler g++)
if(DEFINED ENV{CC} AND NOT "$ENV{CC}" STREQUAL "")
  set(quor_c_compiler $ENV{CC})
endif()
if(DEFINED ENV{CXX} AND NOT "$ENV{CXX}" STREQUAL "")
  set(quor_cxx_compiler $ENV{CXX})
endif()
set(CMAKE_C_COMPILER ${quor_c_compiler} -m32)
set(CMAKE_CXX_COMPILER ${quor_cxx_compiler} -m32)
set(CMAKE_ASM_COMPILER ${quor_c_compiler} -m32)
