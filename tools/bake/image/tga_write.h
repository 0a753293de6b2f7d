// Writing 24-bit uncompressed TGA files (type 2, 18-byte header, bottom row first).
#pragma once

#include "tools/bake/image/image.h"

#include <cstdint>
#include <string>
#include <vector>

// The file's bytes: header, then b, g, r per pixel with the image's first row (t = 0) first.
std::vector<std::uint8_t> encodeTga(const RgbImage& image);
void writeBakedFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
