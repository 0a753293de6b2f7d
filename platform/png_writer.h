// Pictures saved as PNG files.
#pragma once

#include <cstdint>
#include <string>

// Writes 8-bit RGB rows, first row = top of the picture. False with a reason on failure.
bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
              std::string& error);
