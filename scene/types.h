// Records shared by the scene reader, the renderer and the files they read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct Vector3 {
    float x, y, z;
};
static_assert(sizeof(Vector3) == 12);

struct Color4 {
    float r, g, b, a;
};
static_assert(sizeof(Color4) == 16);

struct DrawBatch {
    std::int32_t first;      // index of the batch's first vertex
    std::int32_t count;      // number of vertices
    std::int32_t textureId;  // index into textures
    std::int32_t lightmapId; // index into lightmaps
};
static_assert(sizeof(DrawBatch) == 16);

// The scene as read from the six geometry files; every buffer zero-filled when allocated.
struct Geometry {
    std::int32_t vertexCount = 0;
    std::vector<Vector3> vertices, normals;
    std::vector<Color4> colors;
    std::vector<Vector3> texCoords, texCoords2; // packed (u, v) pairs from the start
    std::vector<std::int32_t> textureIds, texture2Ids;
    std::vector<DrawBatch> batches; // entry 0 is the sentinel
    std::int32_t batchCount = 0;    // index of the last used batch
};

// GL texture names; 0 means no texture.
using TextureTable = std::array<std::uint32_t, 256>;
