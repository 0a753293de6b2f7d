/*
 * Turns the bytes of a TGA file into a pixel buffer, or into the reason why there is none. readTga
 * pulls the header from a byte source, checks type, layout and budget in that order, and only then
 * allocates and pulls the pixels, so an image refused on its header costs no more than an 18-byte
 * read. decodeTga takes the same path over memory. A source keeps its own position: the second
 * call must go on where the first stopped.
 */
#include "scene/tga_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

std::uint8_t byteAt(std::span<const std::uint8_t> data, std::size_t offset) {
    return offset < data.size() ? data[offset] : 0;
}

std::int16_t int16At(std::span<const std::uint8_t> data, std::size_t offset) {
    // Low byte first: 00 04 gives 1024. 00 80 gives 32768, which the signed cast makes -32768, and
    // layoutTga refuses that as negative.
    const auto raw =
        static_cast<std::uint16_t>(byteAt(data, offset) | byteAt(data, offset + 1) << 8);
    return static_cast<std::int16_t>(raw);
}

std::string sizeText(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
    return std::to_string(width) + " x " + std::to_string(height) + " x " +
           std::to_string(bytesPerPixel);
}

std::string megabytes(std::int64_t bytes) {
    // Rounds up, while overBudgetText rounds what is left down, so a refused image never appears
    // to fit.
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

// "its 64 MB of pixels (4096 x 4096 x 4) do not fit in the textures' memory budget of 256 MB
// (0 MB left); it is not loaded".
std::string overBudgetText(const TgaLayout& layout, const TextureBudget& budget) {
    return "its " + megabytes(layout.byteCount) + " of pixels (" +
           sizeText(layout.width, layout.height, layout.bytesPerPixel) +
           ") do not fit in the textures' memory budget of " + megabytes(budget.bytes) + " (" +
           std::to_string(budget.bytesLeft >> 20) + " MB left); it is not loaded";
}

} // namespace

TgaHeader parseTgaHeader(std::span<const std::uint8_t> data) {
    return TgaHeader{
        .idLength = byteAt(data, 0),
        .colorMapType = byteAt(data, 1),
        .imageType = byteAt(data, 2),
        .width = int16At(data, 12),
        .height = int16At(data, 14),
        .pixelDepth = byteAt(data, 16),
        .descriptor = byteAt(data, 17),
    };
}

bool isTakenImageType(std::uint8_t imageType) {
    return imageType == 2 || imageType == 3;
}

int bytesPerPixelForDepth(std::uint8_t pixelDepth) {
    int whole = pixelDepth / 8;
    const int rest = pixelDepth % 8;
    // A rest of 4 is the tie: 12 bits (whole 1, odd) go up to 2, 20 bits (whole 2, even) stay at
    // 2.
    if (rest > 4 || (rest == 4 && whole % 2 == 1))
        ++whole;
    return whole;
}

TgaLayoutResult layoutTga(const TgaHeader& header) {
    const std::int32_t width = header.width;
    const std::int32_t height = header.height;
    const std::int32_t bytesPerPixel = bytesPerPixelForDepth(header.pixelDepth);
    if (header.pixelDepth != 24 && header.pixelDepth != 32)
        return {std::nullopt, "unsupported pixel depth of " + std::to_string(header.pixelDepth) +
                                  " bits (24 and 32 are supported)"};
    // Must precede the product, where two negative sides would cancel out: -1 x -1 x 3 is 3.
    if (width < 0 || height < 0)
        return {std::nullopt, "width or height of 32768 or more (" +
                                  sizeText(width, height, bytesPerPixel) + ")"};
    // Multiplied in 64 bits, as 32767 x 32767 x 4 is 4294705156; the cast below narrows only a
    // count already checked.
    const std::int64_t count = std::int64_t{width} * height * bytesPerPixel;
    if (count < 1)
        return {std::nullopt, "empty image (" + sizeText(width, height, bytesPerPixel) + ")"};
    if (count > std::numeric_limits<std::int32_t>::max())
        return {std::nullopt, "pixel byte count " + sizeText(width, height, bytesPerPixel) +
                                  " does not fit in 32 bits"};
    return {TgaLayout{width, height, bytesPerPixel, static_cast<std::int32_t>(count)}, {}};
}

PixelBuffer allocatePixels(std::int32_t size) {
    if (size < 1)
        return nullptr;
    // The memory must come from the malloc family, since FreeDeleter hands it to std::free.
    return PixelBuffer(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1)));
}

TgaReadResult readTga(const TgaByteSource& source, TextureBudget* budget) {
    using Kind = TgaReadResult::Kind;
    std::uint8_t headerBytes[tgaHeaderSize] = {};
    std::string error;
    // Only an error stops here. An empty file leaves the header zeroed, so its type is 0 and it
    // ends as typeNotTaken, without a description.
    if (source(headerBytes, tgaHeaderSize, error) < 0)
        return {Kind::failure, std::nullopt, "cannot read the header: " + error};
    const TgaHeader header = parseTgaHeader(headerBytes);
    if (!isTakenImageType(header.imageType))
        return {Kind::typeNotTaken, std::nullopt, {}};
    TgaLayoutResult planned = layoutTga(header);
    if (!planned.layout)
        return {Kind::failure, std::nullopt, std::move(planned.failure)};
    const TgaLayout layout = *planned.layout;
    // An image that takes exactly what is left still fits.
    if (budget && layout.byteCount > budget->bytesLeft)
        return {Kind::failure, std::nullopt, overBudgetText(layout, *budget)};
    PixelBuffer pixels = allocatePixels(layout.byteCount);
    if (!pixels)
        return {Kind::failure, std::nullopt,
                "cannot allocate " + std::to_string(layout.byteCount) + " bytes for the pixels"};
    // Asked once only, so the source must itself resume partial reads: a lower count is taken as
    // the end of the file.
    const std::int64_t got =
        source(pixels.get(), static_cast<std::size_t>(layout.byteCount), error);
    if (got < 0)
        return {Kind::failure, std::nullopt, "cannot read the pixels: " + error};
    // Charged only after a successful read, so a failed image leaves the budget as it was.
    if (budget)
        budget->bytesLeft -= layout.byteCount;
    return {Kind::image, TgaImage{layout, std::move(pixels)}, {}, got < layout.byteCount};
}

TgaReadResult decodeTga(std::span<const std::uint8_t> file, TextureBudget* budget) {
    std::size_t offset = 0;
    return readTga(
        [&](std::uint8_t* buffer, std::size_t size, std::string&) -> std::int64_t {
            // count never exceeds what remains, so offset stays within the file and the
            // subtraction cannot wrap.
            const std::size_t count = std::min(size, file.size() - offset);
            // An empty span may hold a null pointer, which memcpy must not be given even for zero
            // bytes.
            if (count > 0)
                std::memcpy(buffer, file.data() + offset, count);
            offset += count;
            return static_cast<std::int64_t>(count);
        },
        budget);
}
