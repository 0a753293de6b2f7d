# What the viewer's build and the build machine's tools share: the language, the build type
# and the sanitizer switch.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

option(QUOR_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
set(QUOR_SANITIZE_COMPILE_OPTIONS
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
set(QUOR_SANITIZE_LINK_OPTIONS -fsanitize=address,undefined)
