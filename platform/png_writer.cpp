// What writing a PNG file means on both systems: the picture is checked, encoded and written,
// and a file that holds only part of it is removed.
#include "platform/png_writer.h"

#include <cstdio>
#include <limits>

namespace {

// False with the reason when there is nothing to encode, or more than a 32-bit size can count.
bool isPicture(int width, int height, const std::uint8_t* rgbTopDown, std::string& error) {
    if (width <= 0 || height <= 0 || !rgbTopDown) {
        error = "the picture is empty";
        return false;
    }
    if (std::int64_t(width) * height * 3 > std::numeric_limits<std::int32_t>::max()) {
        error = "the picture is too large";
        return false;
    }
    return true;
}

} // namespace

NewPng writePngFile(const std::string& path, bool onlyNew, int width, int height,
                    const std::uint8_t* rgbTopDown, std::string& error, FileWriter write) {
    if (!isPicture(width, height, rgbTopDown, error))
        return NewPng::failed;
    std::vector<std::uint8_t> png;
    std::string reason;
    if (!encodePng(width, height, rgbTopDown, png, reason)) {
        error = "cannot encode the picture: " + reason;
        return NewPng::failed;
    }
    switch (write(path, onlyNew, png, error)) {
    case FileWrite::written:
        return NewPng::written;
    case FileWrite::nameTaken:
        error.clear();
        return NewPng::nameTaken;
    case FileWrite::cutShort:
        std::remove(path.c_str()); // no half-written picture stays behind
        return NewPng::failed;
    case FileWrite::notWritten:
        break;
    }
    return NewPng::failed;
}

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
              std::string& error) {
    return writePngFile(path, false, width, height, rgbTopDown, error) == NewPng::written;
}

NewPng writeNewPng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
                   std::string& error) {
    return writePngFile(path, true, width, height, rgbTopDown, error);
}
