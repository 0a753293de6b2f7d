// Sizes of the scene buffers, derived from the length of Vertices.sng.
#pragma once

#include "scene/types.h"

#include <cstddef>
#include <cstdint>

// The most vertices the viewer reads: a Vertices.sng of 96 MiB. Above the baker's 2,000,000
// triangles, and their buffers (77 bytes a vertex, 650 MB) still fit a 32-bit process beside the
// textures.
inline constexpr std::int32_t maxVertexCount = 8'388'608;
inline constexpr std::int64_t maxVerticesFileBytes = std::int64_t{maxVertexCount} * sizeof(Vector3);

// Vertex count N for a Vertices.sng of length bytes: length / 12 rounded to the nearest integer,
// ties to even (78 bytes give 6, 90 give 8).
std::int32_t vertexCountForLength(std::int64_t length);

// Entries of the batch table for N vertices: N / 3 rounded to the nearest integer, which leaves
// room for N / 3 - 1 batches beside the sentinel; never fewer than the sentinel alone.
std::size_t batchTableSize(std::int32_t vertexCount);

// Sets vertexCount and allocates every buffer zero-filled for it. When the buffers cannot be
// allocated the scene is left empty (no vertices, the sentinel alone) and false is returned.
bool allocateGeometry(Geometry& geometry, std::int32_t vertexCount);
