// The TGA header and pixel rules, on bytes: no files and no GL, so they can be fuzzed.
#pragma once

#include "scene/texture_budget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

constexpr std::size_t tgaHeaderSize = 18;

struct TgaHeader {
    std::uint8_t idLength;
    std::uint8_t colorMapType;
    std::uint8_t imageType;
    std::int16_t width;
    std::int16_t height;
    std::uint8_t pixelDepth;
    std::uint8_t descriptor;
};

// Reads the header fields from the first 18 bytes; bytes that data lacks read as zero.
TgaHeader parseTgaHeader(std::span<const std::uint8_t> data);

// True for the image types taken: 2 (uncompressed true-colour) and 3 (uncompressed greyscale).
bool isTakenImageType(std::uint8_t imageType);

// pixelDepth / 8 rounded to the nearest integer, ties to even.
int bytesPerPixelForDepth(std::uint8_t pixelDepth);

// The pixel buffer of an image: width x height x bytes-per-pixel bytes.
struct TgaLayout {
    std::int32_t width;
    std::int32_t height;
    std::int32_t bytesPerPixel;
    std::int32_t byteCount;
};

// The layout of an image of a taken type, or the description of why it cannot be loaded:
// depths other than 24 and 32 bits, widths or heights of 32768 or more (negative when read as
// signed 16-bit), byte counts below 1 or beyond signed 32 bits.
struct TgaLayoutResult {
    std::optional<TgaLayout> layout;
    std::string failure;
};
TgaLayoutResult layoutTga(const TgaHeader& header);

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using PixelBuffer = std::unique_ptr<std::uint8_t[], FreeDeleter>;

// A zeroed buffer of size bytes, or null when it cannot be had. A failed allocation returns
// instead of ending the process (a 32-bit process can run out of address space on a valid size).
PixelBuffer allocatePixels(std::int32_t size);

struct TgaImage {
    TgaLayout layout;
    PixelBuffer pixels; // layout.byteCount bytes, as stored from byte 18 on
};

// The outcome of reading an image: an image, an image type that is not taken (no log line), or
// a failure with its description.
struct TgaReadResult {
    enum class Kind { image, typeNotTaken, failure } kind;
    std::optional<TgaImage> image;
    std::string failure;
    bool endsEarly = false; // an image whose file ended before its pixels did (the rest is 0)
};

// Copies the next bytes of a file into buffer, at most size of them, and returns how many (fewer
// at the end of the file); on an error returns -1 and describes it in error.
using TgaByteSource =
    std::function<std::int64_t(std::uint8_t* buffer, std::size_t size, std::string& error)>;

// The whole rule over a file's bytes in order: the 18-byte header (short headers read as zero),
// the type, the layout, the zeroed buffer, then one read of the pixels from offset 18 (an image
// ID or colour map is read as the start of the pixels); a short file leaves the rest zero.
// With a budget, an image whose pixels do not fit in what is left of it is a failure found from
// the header alone (nothing more is read or allocated); an image read takes its bytes from it.
TgaReadResult readTga(const TgaByteSource& source, TextureBudget* budget = nullptr);

// readTga over the bytes of a file held in memory.
TgaReadResult decodeTga(std::span<const std::uint8_t> file, TextureBudget* budget = nullptr);
