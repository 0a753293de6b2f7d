// The data files that the viewer reads, as records and images, and their bytes.
#pragma once

#include "scene/types.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/image/image.h"
#include "tools/bake/model/model.h"
#include "tools/bake/scene_files/scene_folder.h"

#include <array>
#include <cstdint>
#include <string>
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

// Per-vertex records of the model's triangles, three vertices each, in triangle order, in place
// of any there were; lightmapUv: each triangle's atlas coordinates (none: 0, 0). On the context's
// threads, the same whatever their number.
void fillVertexRecords(SceneFiles& files, const Model& model,
                       const std::vector<std::array<Vec2, 3>>& lightmapUv,
                       const BakeContext& context = {});

// A base texture as the scene folder holds it.
struct NamedImage {
    std::string fileName;
    const RgbImage* image;
};

// The files of a scene folder with their exact bytes (little-endian records, TGA images), in
// the order written; every bake's list is made here: the six geometry files, the base
// textures by texture id, their list (Textures.txt) where they have names of their own, the
// lightmap, and the scene's settings (Scene.txt) where it has any.
std::vector<NamedFile> sceneFolderFiles(const SceneFiles& records,
                                        const std::vector<NamedImage>& textures, bool listTextures,
                                        const RgbImage& lightmap, const std::string& settings = {});
// The standard scene's ten files: its own wall, ground, roof and lightmap images.
std::vector<NamedFile> fileContents(const SceneFiles& files);
