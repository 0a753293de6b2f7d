/*
 * Turns a file length into a vertex count, and the count into zero-filled buffers with a batch
 * table, falling back to an empty scene when memory runs out.
 */
#include "scene/geometry_layout.h"

#include <limits>
#include <new>
#include <stdexcept>

std::int32_t vertexCountForLength(std::int64_t length) {
    if (length <= 0)
        return 0;
    std::int64_t count = length / 12;
    const std::int64_t rest = length % 12;
    // A rest of 6 is an exact half: 18 bytes (1 rest 6) give 2, and 30 bytes (2 rest 6) give 2 as
    // well.
    if (rest > 6 || (rest == 6 && count % 2 == 1))
        ++count;
    // Saturates, so the narrowing cast cannot wrap.
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(count < most ? count : most);
}

std::size_t batchTableSize(std::int32_t vertexCount) {
    if (vertexCount <= 0)
        return 1;
    // N / 3 has a fraction of 0, 1/3 or 2/3, so rounding it never meets a tie.
    const std::size_t entries = (static_cast<std::size_t>(vertexCount) + 1) / 3;
    // One vertex gives (1 + 1) / 3 = 0, which would leave no entry for the sentinel.
    return entries > 0 ? entries : 1;
}

namespace {

void allocateBuffers(Geometry& g, std::size_t n) {
    g.vertices.assign(n, Vector3{});
    g.normals.assign(n, Vector3{});
    g.colors.assign(n, Color4{});
    g.texCoords.assign(n, Vector3{});
    g.textureIds.assign(n, 0);
    g.texCoords2.assign(n, Vector3{});
    g.texture2Ids.assign(n, 0);
}

} // namespace

bool allocateGeometry(Geometry& g, std::int32_t vertexCount) {
    g = Geometry{};
    g.batches.assign(1, DrawBatch{});
    try {
        const std::int32_t n = vertexCount > 0 ? vertexCount : 0;
        allocateBuffers(g, static_cast<std::size_t>(n));
        g.batches.assign(batchTableSize(n), DrawBatch{});
        g.vertexCount = n;
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Some buffers may already be filled when a later one throws, so the whole scene is reset.
    g = Geometry{};
    g.batches.assign(1, DrawBatch{});
    return false;
}
