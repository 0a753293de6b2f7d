// Fuzzing harness: the TGA header-and-pixel rules over arbitrary file bytes.
#include "scene/tga_image.h"

#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const TgaHeader header = parseTgaHeader(file);
    const TgaLayoutResult planned = layoutTga(header);
    // Buffers of hundreds of megabytes are valid but make a slow fuzzer; their rule is the same.
    if (planned.layout && planned.layout->byteCount > (1 << 20))
        return 0;
    const TgaReadResult read = decodeTga(file);
    if (read.kind != TgaReadResult::Kind::image) {
        check(!read.image);
        check((read.kind == TgaReadResult::Kind::failure) == !read.failure.empty());
        return 0;
    }
    const TgaLayout& layout = read.image->layout;
    check(planned.layout && planned.layout->byteCount == layout.byteCount);
    check(header.pixelDepth == 24 || header.pixelDepth == 32);
    check(std::int64_t{layout.width} * layout.height * layout.bytesPerPixel == layout.byteCount);
    check(layout.byteCount >= 1);
    // The buffer holds the bytes from offset 18 on, then zeros.
    const std::size_t stored = size > tgaHeaderSize ? size - tgaHeaderSize : 0;
    const std::size_t count = static_cast<std::size_t>(layout.byteCount);
    const std::size_t copied = stored < count ? stored : count;
    const std::uint8_t* pixels = read.image->pixels.get();
    check(copied == 0 || std::memcmp(pixels, data + tgaHeaderSize, copied) == 0);
    for (std::size_t i = copied; i < count; ++i)
        check(pixels[i] == 0);
    return 0;
}
