/*
 * Turns a model into the byte contents of a scene folder, without touching the disk.
 * fillVertexRecords spreads the triangles into parallel arrays with one entry per vertex;
 * sceneFolderFiles copies those arrays out as raw memory and adds the encoded images and texts.
 * fileContents is the same step with the standard scene's own images.
 */
#include "tools/bake/scene_files/scene_files.h"

#include "scene/file_names.h"
#include "scene/scene_settings.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/image/tga_write.h"
#include "tools/bake/scene_files/scene_folder_names.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <iterator>

static_assert(std::endian::native == std::endian::little, "records are written as in memory");

void fillVertexRecords(SceneFiles& files, const Model& model,
                       const std::vector<std::array<Vec2, 3>>& lightmapUv,
                       const BakeContext& context) {
    // A large scene's records sized side by side: first writing their memory takes a while.
    const std::size_t n = 3 * model.triangles.size();
    // The first five arrays are only resized, since the loop below overwrites every entry.
    // texture2Ids is not written there, so assign sets it to 0 even when the array held older
    // values.
    const std::function<void()> sizings[] = {
        [&] { files.vertices.resize(n); },   [&] { files.normals.resize(n); },
        [&] { files.texCoords.resize(n); },  [&] { files.textureIds.resize(n); },
        [&] { files.texCoords2.resize(n); }, [&] { files.texture2Ids.assign(n, 0); }};
    // Up to 65536 vertices, which is 21845 triangles, the context's threads are not used for the
    // sizing.
    parallelFor(std::size(sizings), n > (1 << 16) ? context : BakeContext(1),
                [&](std::size_t k) { sizings[k](); });
    constexpr std::size_t runTriangles = 16384;
    const std::size_t count = model.triangles.size();
    // The run count rounds up: 20000 triangles give 2 runs, the second from 16384 to 20000. A run
    // writes only the entries 3t to 3t + 2 of its own triangles, so runs need no lock and their
    // order does not matter.
    parallelFor((count + runTriangles - 1) / runTriangles, context, [&](std::size_t r) {
        const std::size_t end = std::min(count, (r + 1) * runTriangles);
        for (std::size_t t = r * runTriangles; t < end; ++t) {
            const MeshTriangle& tri = model.triangles[t];
            for (int k = 0; k < 3; ++k) {
                const std::size_t v = 3 * t + k;
                files.vertices[v] = {tri.p[k].x, tri.p[k].y, tri.p[k].z};
                files.normals[v] = {tri.n[k].x, tri.n[k].y, tri.n[k].z};
                files.texCoords[v] = {tri.uv[k].s, tri.uv[k].t};
                files.textureIds[v] = model.materials[tri.material].textureId;
                // Triangles past the end of lightmapUv get 0, 0, so an empty list is allowed.
                const Vec2 a = t < lightmapUv.size() ? lightmapUv[t][k] : Vec2{};
                files.texCoords2[v] = {a.s, a.t};
            }
        }
    });
}

namespace {

template <typename T> std::vector<std::uint8_t> rawBytes(const std::vector<T>& records) {
    std::vector<std::uint8_t> bytes(records.size() * sizeof(T));
    // An empty vector's data() may be null, which memcpy does not accept even for 0 bytes.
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
    // The pointers into files need to last only for this call, which encodes the images before it
    // returns.
    return sceneFolderFiles(files,
                            {{wallTextureFile, &files.wall},
                             {groundTextureFile, &files.ground},
                             {roofTextureFile, &files.roof}},
                            false, files.lightmap);
}
