// Fuzzing harness: the six geometry files from arbitrary bytes, read and batched.
#include "scene/file_names.h"
#include "scene/geometry.h"
#include "scene/geometry_layout.h"

#include "fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Splits the input into the six files: a leading byte per file gives its share of the rest;
// a share of 255 leaves the file missing.
void writeFiles(const std::uint8_t* data, std::size_t size, std::size_t lengths[6]) {
    const std::size_t head = size < 6 ? size : 6;
    const std::uint8_t* body = data + head;
    std::size_t left = size - head;
    for (int f = 0; f < 6; ++f) {
        const std::string path = scratchFolder() + "/" + geometryFiles[f];
        std::remove(path.c_str());
        const unsigned share = f < int(head) ? data[f] : 0;
        lengths[f] = 0;
        if (share == 255)
            continue;
        const std::size_t length = f == 5 ? left : (left * share) / 254;
        FILE* out = std::fopen(path.c_str(), "wb");
        check(out != nullptr);
        check(length == 0 || std::fwrite(body, 1, length, out) == length);
        std::fclose(out);
        lengths[f] = length;
        body += length;
        left -= length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t lengths[6];
    writeFiles(data, size, lengths);
    Geometry g;
    loadGeometry(g, scratchFolder());
    const std::int32_t n = vertexCountForLength(std::int64_t(lengths[0]));
    check(g.vertexCount == n);
    const std::size_t un = std::size_t(n);
    check(g.vertices.size() == un && g.normals.size() == un && g.colors.size() == un &&
          g.texCoords.size() == un && g.texCoords2.size() == un && g.textureIds.size() == un &&
          g.texture2Ids.size() == un);
    for (const Color4& c : g.colors)
        check(c.r == 1.0f && c.g == 1.0f && c.b == 1.0f && c.a == 1.0f);
    // The sentinel and the batches cover the vertices in order, each batch one maximal run.
    check(!g.batches.empty() && g.batches[0].textureId == -1);
    check(g.batchCount >= 0 && std::size_t(g.batchCount) < g.batches.size());
    std::int64_t next = g.batches[0].count;
    for (std::int32_t i = 1; i <= g.batchCount; ++i) {
        const DrawBatch& b = g.batches[std::size_t(i)];
        check(b.first == next && b.count >= 1 && std::int64_t{b.first} + b.count <= n);
        for (std::int32_t j = b.first; j < b.first + b.count; ++j)
            check(g.textureIds[std::size_t(j)] == b.textureId);
        check(b.lightmapId == g.texture2Ids[std::size_t(b.first + b.count - 1)]);
        check(i == 1 || g.batches[std::size_t(i - 1)].textureId != b.textureId);
        next = std::int64_t{b.first} + b.count;
    }
    check(next == n);
    // A scene that fits keeps the table's own size.
    if (std::size_t(g.batchCount) + 1 <= batchTableSize(n))
        check(g.batches.size() == batchTableSize(n));
    return 0;
}
