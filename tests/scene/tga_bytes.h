// Crafted TGA files for the loader tests.
#pragma once

#include "tests/support/test_files.h"

#include <cstdint>

struct TgaFields {
    std::uint8_t imageType = 2;
    std::int32_t width = 2; // stored as 16 bits: 40000 reads back as -25536
    std::int32_t height = 2;
    std::uint8_t depth = 24;
    std::uint8_t descriptor = 0;
    Bytes id{};     // written after the header, with its length in byte 0
    Bytes pixels{}; // written after the ID
};

inline Bytes tgaBytes(const TgaFields& f) {
    Bytes out(18, 0);
    out[0] = static_cast<std::uint8_t>(f.id.size());
    out[2] = f.imageType;
    out[12] = static_cast<std::uint8_t>(f.width);
    out[13] = static_cast<std::uint8_t>(f.width >> 8);
    out[14] = static_cast<std::uint8_t>(f.height);
    out[15] = static_cast<std::uint8_t>(f.height >> 8);
    out[16] = f.depth;
    out[17] = f.descriptor;
    out.insert(out.end(), f.id.begin(), f.id.end());
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}

// count bytes 1, 2, 3, ... (wrapping), easy to recognise wherever they land.
inline Bytes countingBytes(std::size_t count) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(i + 1);
    return out;
}
