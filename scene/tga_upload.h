// Uploading a read TGA image as a mipmapped GL texture.
#pragma once

#include "scene/tga_image.h"
#include "scene/tga_loader.h"

#include <cstdint>

// Generates and binds a texture name, sets the pixel-transfer scales and the texture parameters,
// and builds the mipmaps in the compressed internal format (BGR for 3 bytes per pixel, else
// BGRA); returns the generated name. Needs a current GL context.
std::uint32_t uploadTgaTexture(const TgaImage& image, const LogSink& log);
