/*
 * Reads the start of a plain file or of one entry in a zip archive, without loading the whole
 * file. For an archive, entryHead works backwards as the format demands: the end record gives the
 * central directory, the directory gives the entry's local header, and the packed bytes follow
 * that. Reads go through readAt, which returns a short or empty string at the file's end, so
 * callers check lengths rather than stream states.
 */
#include "tools/bake/sources/import/file_head.h"
#include "tools/bake/core/file_path.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace {

// At most `size` bytes from `offset`, as many as the file holds there.
std::string readAt(std::ifstream& in, std::uint64_t fileSize, std::uint64_t offset,
                   std::uint64_t size) {
    if (offset >= fileSize)
        return {};
    std::string bytes(static_cast<std::size_t>(std::min(size, fileSize - offset)), '\0');
    // An earlier read that met the end leaves the stream failed, and seekg would then not move.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The little-endian number of `size` bytes at `at`.
std::uint32_t le(const std::string& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    // From the highest byte down: the bytes 34 12 (hex) give 0x12, then 0x1234.
    for (int k = size - 1; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(b[at + k]);
    return v;
}

// A zip archive: its end record (22 bytes and a comment of at most 65535) names the central
// directory, whose entries name each file's local header, after which its bytes follow.
std::string entryHead(std::ifstream& in, const std::string& suffix) {
    in.seekg(0, std::ios::end);
    const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
    const std::uint64_t tailStart = size > 22 + 65535 ? size - 22 - 65535 : 0;
    const std::string tail = readAt(in, size, tailStart, size - tailStart);
    // The search starts where a record without a comment would lie and steps back; a comment of 5
    // bytes is found after five steps.
    std::size_t end = tail.size() >= 22 ? tail.size() - 22 : std::string::npos;
    while (end != std::string::npos && le(tail, end, 4) != 0x06054b50)
        end = end > 0 ? end - 1 : std::string::npos;
    if (end == std::string::npos)
        return {};
    const std::string directory = readAt(in, size, le(tail, end + 16, 4), le(tail, end + 12, 4));
    for (std::size_t at = 0; at + 46 <= directory.size() && le(directory, at, 4) == 0x02014b50;) {
        const std::uint32_t method = le(directory, at + 10, 2);
        const std::uint32_t packed = le(directory, at + 20, 4);
        const std::size_t nameLength = le(directory, at + 28, 2);
        const std::string name = directory.substr(at + 46, nameLength);
        const std::uint32_t local = le(directory, at + 42, 4);
        // Moves to the next entry before the filter, so `continue` cannot stay on this one; name,
        // extra field and comment vary in length.
        at += 46 + nameLength + le(directory, at + 30, 2) + le(directory, at + 32, 2);
        if (!name.ends_with(suffix) || name.ends_with("/"))
            continue;
        const std::string header = readAt(in, size, local, 30);
        if (header.size() < 30 || le(header, 0, 4) != 0x04034b50)
            return {};
        // The head inflates from the first of the packed bytes.
        const std::string data =
            readAt(in, size, local + 30 + le(header, 26, 2) + le(header, 28, 2),
                   std::min<std::uint64_t>(packed, 1 << 20));
        if (method == 0)
            return data.substr(0, headBytes);
        if (method != 8)
            return {};
        std::string out(headBytes, '\0');
        z_stream z{};
        // Negative window bits select raw deflate, which is how zip stores it, without zlib's
        // header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return {};
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_SYNC_FLUSH);
        // An entry that inflates to 1000 bytes leaves 3096 of the 4096 unused, and the string
        // shrinks to 1000.
        out.resize(out.size() - z.avail_out);
        inflateEnd(&z);
        return out;
    }
    return {};
}

} // namespace

std::string fileHead(const std::string& path) {
    std::ifstream in(filePath(path), std::ios::binary);
    // The file's size is not asked for: the largest number stands in, and readAt cuts the string
    // to what was read.
    return in ? readAt(in, ~0ull, 0, headBytes) : std::string();
}

std::string archiveEntryHead(const std::string& path, const std::string& suffix) {
    std::ifstream in(filePath(path), std::ios::binary);
    return in ? entryHead(in, suffix) : std::string();
}
