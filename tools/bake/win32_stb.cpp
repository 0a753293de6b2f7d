// Debian's stb is a shared library on Linux; Windows' quor-bake.exe compiles the same headers'
// code in.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_resize.h>
