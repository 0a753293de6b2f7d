// An 8-bit RGB image, rows from texture coordinate t = 0 up.
#pragma once

#include <cstdint>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // r, g, b per pixel
};
