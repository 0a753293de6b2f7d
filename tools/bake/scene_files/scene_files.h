// The ten data files that the viewer reads, as records and images, and writing them.
#pragma once

#include "scene/types.h"
#include "tools/bake/charts/atlas_pack.h"
#include "tools/bake/image/image.h"
#include "tools/bake/model/triangles.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TexCoord {
    float u, v;
};
static_assert(sizeof(TexCoord) == 8);

struct SceneFiles {
    std::vector<Vector3> vertices, normals; // Vertices.sng, Normals.sng
    std::vector<TexCoord> texCoords;        // TexCoords.sng: base texture
    std::vector<std::int32_t> textureIds;   // TextureId.sng
    std::vector<TexCoord> texCoords2;       // TexCoords2.sng: lightmap atlas
    std::vector<std::int32_t> texture2Ids;  // Texture2Id.sng: all 0, the one lightmap
    RgbImage wall, ground, roof, lightmap;  // wall.tga, ground.tga, roof.tga, lightmap.tga
};

// Per-vertex records of the triangles, three vertices each, in triangle order.
void fillVertexRecords(SceneFiles& files, const std::vector<Triangle>& triangles,
                       const std::vector<Face>& faces, const AtlasLayout& atlas);

// The six record files' names and exact bytes (little-endian records).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
recordFileContents(const SceneFiles& files);
// Every file's name and exact bytes (little-endian records, TGA images).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
fileContents(const SceneFiles& files);
