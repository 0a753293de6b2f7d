// Decoding PNG, JPEG, TGA and BMP images (stb_image) and resizing them (stb_image_resize).
#pragma once

#include "tools/bake/image/image.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int largestDecodedSide = 16384;

// Rows from t = 0 (the picture's bottom row) up. False with a reason for what is not an image
// or is larger than largestDecodedSide on a side ("image too large: W x H pixels, ..."), the
// size taken from the header before anything is decoded.
bool decodeImage(const std::uint8_t* data, std::size_t size, RgbImage& out, std::string& reason);

// The image at a new size, filtered in sRGB.
RgbImage resizeImage(const RgbImage& image, int width, int height);

// The power of two nearest to `side` (by ratio), at most `largest`.
int powerOfTwoSide(int side, int largest);
