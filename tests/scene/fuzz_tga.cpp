// Fuzzing harness: the TGA header-and-pixel rules over arbitrary file bytes, in memory and
// through the file reader (the existence test, then short or whole reads from disk).
#include "scene/tga_file.h"
#include "scene/tga_image.h"

#include "fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// The decoder's own rules: a failure says why; an image holds the bytes from offset 18 on, then
// zeros.
void checkDecoded(std::span<const std::uint8_t> file, const TgaReadResult& read) {
    const TgaHeader header = parseTgaHeader(file);
    if (read.kind != TgaReadResult::Kind::image) {
        check(!read.image);
        check((read.kind == TgaReadResult::Kind::failure) == !read.failure.empty());
        return;
    }
    const TgaLayoutResult planned = layoutTga(header);
    const TgaLayout& layout = read.image->layout;
    check(planned.layout && planned.layout->byteCount == layout.byteCount);
    check(header.pixelDepth == 24 || header.pixelDepth == 32);
    check(std::int64_t{layout.width} * layout.height * layout.bytesPerPixel == layout.byteCount);
    check(layout.byteCount >= 1);
    const std::size_t stored = file.size() > tgaHeaderSize ? file.size() - tgaHeaderSize : 0;
    const std::size_t count = static_cast<std::size_t>(layout.byteCount);
    const std::size_t copied = stored < count ? stored : count;
    const std::uint8_t* pixels = read.image->pixels.get();
    check(copied == 0 || std::memcmp(pixels, file.data() + tgaHeaderSize, copied) == 0);
    for (std::size_t i = copied; i < count; ++i)
        check(pixels[i] == 0);
}

// What is at the path the reader is given, chosen by the first input byte.
enum class Entry { file, missing, folder, hiddenFile };

std::string placeEntry(Entry entry, std::span<const std::uint8_t> file) {
    const std::string path = scratchFolder() + "/image.tga";
    const std::string hidden = scratchFolder() + "/.hidden.tga";
    std::remove(path.c_str());
    rmdir(path.c_str());
    std::remove(hidden.c_str());
    if (entry == Entry::missing)
        return path;
    if (entry == Entry::folder) {
        check(mkdir(path.c_str(), 0755) == 0);
        return path;
    }
    const std::string& target = entry == Entry::hiddenFile ? hidden : path;
    FILE* out = std::fopen(target.c_str(), "wb");
    check(out != nullptr);
    check(file.empty() || std::fwrite(file.data(), 1, file.size(), out) == file.size());
    check(std::fclose(out) == 0);
    return target;
}

// The file reader gives what the decoder gives for the same bytes, or "Texture Lost" when
// nothing at the path counts as a file.
void checkFileRead(Entry entry, std::span<const std::uint8_t> file, const TgaReadResult& decoded) {
    const std::string path = placeEntry(entry, file);
    const TgaFileResult read = readTgaFile(path);
    if (entry != Entry::file) {
        check(read.kind == TgaReadResult::Kind::failure && !read.image);
        check(read.logLine == "Texture Lost: " + path);
        return;
    }
    check(read.kind == decoded.kind);
    check(read.image.has_value() == decoded.image.has_value());
    if (read.kind == TgaReadResult::Kind::failure)
        check(read.logLine == "LoadTextureTGA(" + path + "): " + decoded.failure);
    else
        check(read.logLine.empty());
    if (!read.image)
        return;
    const TgaLayout& a = read.image->layout;
    const TgaLayout& b = decoded.image->layout;
    check(a.width == b.width && a.height == b.height && a.bytesPerPixel == b.bytesPerPixel &&
          a.byteCount == b.byteCount);
    check(std::memcmp(read.image->pixels.get(), decoded.image->pixels.get(),
                      static_cast<std::size_t>(a.byteCount)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Entry entry = static_cast<Entry>(data[0] % 4);
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    // Buffers of hundreds of megabytes are valid but make a slow fuzzer; their rule is the same.
    const TgaLayoutResult planned = layoutTga(parseTgaHeader(file));
    if (planned.layout && planned.layout->byteCount > (1 << 20))
        return 0;
    const TgaReadResult decoded = decodeTga(file);
    checkDecoded(file, decoded);
    checkFileRead(entry, file, decoded);
    return 0;
}
