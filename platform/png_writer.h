// Pictures saved as PNG files.
#pragma once

#include <cstdint>
#include <string>

// Writes 8-bit RGB rows, first row = top of the picture. False with a reason on failure.
bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
              std::string& error);

// What writeNewPng did.
enum class NewPng { written, nameTaken, failed };

// Writes as writePng does, but only into a file that it creates itself: a name that anything
// takes already (a file, a folder, a link, even one to nothing) is left as it is and gives
// nameTaken, without a reason. Linux: open with O_CREAT | O_EXCL | O_NOFOLLOW, mode 0644 as the
// umask allows; Windows: CreateFile with CREATE_NEW.
NewPng writeNewPng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
                   std::string& error);
