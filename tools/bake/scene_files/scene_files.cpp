#include "tools/bake/scene_files/scene_files.h"

#include "scene/file_names.h"
#include "scene/scene_settings.h"
#include "tools/bake/image/tga_write.h"
#include "tools/bake/scene_files/scene_folder_names.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "records are written as in memory");

void fillVertexRecords(SceneFiles& files, const std::vector<Triangle>& triangles,
                       const std::vector<Face>& faces, const AtlasLayout& atlas) {
    for (const Triangle& tri : triangles) {
        const Face& face = faces[tri.face];
        const Vec3 corners[3] = {tri.a, tri.b, tri.c};
        const Vec2 charts[3] = {tri.sa, tri.sb, tri.sc};
        for (int k = 0; k < 3; ++k) {
            Vec3 p = corners[k];
            files.vertices.push_back({p.x, p.y, p.z});
            files.normals.push_back({face.normal.x, face.normal.y, face.normal.z});
            files.texCoords.push_back(
                {dot(p, face.sAxis) / face.texWorldS, dot(p, face.tAxis) / face.texWorldT});
            files.textureIds.push_back(face.textureId);
            Vec2 a = atlasCoord(atlas, tri.face, charts[k]);
            files.texCoords2.push_back({a.s, a.t});
            files.texture2Ids.push_back(0);
        }
    }
}

namespace {

template <typename T> std::vector<std::uint8_t> rawBytes(const std::vector<T>& records) {
    std::vector<std::uint8_t> bytes(records.size() * sizeof(T));
    if (!bytes.empty())
        std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

} // namespace

std::vector<NamedFile> sceneFolderFiles(const SceneFiles& records,
                                        const std::vector<NamedImage>& textures, bool listTextures,
                                        const RgbImage& lightmap, const std::string& settings) {
    std::vector<NamedFile> files{
        {verticesFile, rawBytes(records.vertices)},
        {normalsFile, rawBytes(records.normals)},
        {texCoordsFile, rawBytes(records.texCoords)},
        {textureIdFile, rawBytes(records.textureIds)},
        {texCoords2File, rawBytes(records.texCoords2)},
        {texture2IdFile, rawBytes(records.texture2Ids)},
    };
    std::string list;
    for (const NamedImage& texture : textures) {
        files.push_back({texture.fileName, encodeTga(*texture.image)});
        list += texture.fileName + "\n";
    }
    if (listTextures)
        files.push_back({texturesListFile, std::vector<std::uint8_t>(list.begin(), list.end())});
    files.push_back({lightmapFile, encodeTga(lightmap)});
    if (!settings.empty())
        files.push_back(
            {sceneSettingsFile, std::vector<std::uint8_t>(settings.begin(), settings.end())});
    return files;
}

std::vector<NamedFile> fileContents(const SceneFiles& files) {
    return sceneFolderFiles(files,
                            {{wallTextureFile, &files.wall},
                             {groundTextureFile, &files.ground},
                             {roofTextureFile, &files.roof}},
                            false, files.lightmap);
}
