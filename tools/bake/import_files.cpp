/*
 * Turns an imported scene into the named byte buffers of its folder, all in memory. Geometry is
 * first spread into parallel per-corner arrays, which become the record files; the textures, their
 * list, the lightmap and, if there is a start view, the settings follow. Triangle order ties the
 * inputs together, since lightmap coordinates are matched to triangles by index.
 */
#include "tools/bake/import_files.h"

#include "scene/file_names.h"
#include "scene/scene_settings.h"
#include "tools/bake/scene_files.h"
#include "tools/bake/tga_write.h"

#include <algorithm>

// Must run before per-triangle data such as the lightmap coordinates is made, because reordering
// afterwards would pair triangles with the wrong entries. Texture ids 2, 0, 2, 1 put the triangles
// in the order 1, 3, 0, 2.
void sortByTexture(ImportedScene& scene) {
    std::stable_sort(scene.triangles.begin(), scene.triangles.end(),
                     [&](const MeshTriangle& a, const MeshTriangle& b) {
                         return scene.materials[a.material].textureId <
                                scene.materials[b.material].textureId;
                     });
}

std::vector<NamedFile> importedSceneFiles(const ImportedScene& scene,
                                          const std::vector<std::array<Vec2, 3>>& lightmapUv,
                                          const std::vector<ModelTexture>& textures,
                                          const RgbImage& lightmap,
                                          const std::optional<StartView>& start) {
    SceneFiles f;
    for (std::size_t t = 0; t < scene.triangles.size(); ++t) {
        const MeshTriangle& tri = scene.triangles[t];
        // The six arrays grow in step: corner k of triangle t is entry 3t + k in each.
        for (int k = 0; k < 3; ++k) {
            f.vertices.push_back({tri.p[k].x, tri.p[k].y, tri.p[k].z});
            f.normals.push_back({tri.n[k].x, tri.n[k].y, tri.n[k].z});
            f.texCoords.push_back({tri.uv[k].s, tri.uv[k].t});
            f.textureIds.push_back(scene.materials[tri.material].textureId);
            // A triangle past the end of lightmapUv gets default coordinates instead of a read out
            // of bounds.
            const Vec2 a = t < lightmapUv.size() ? lightmapUv[t][k] : Vec2{};
            f.texCoords2.push_back({a.s, a.t});
            f.texture2Ids.push_back(0);
        }
    }
    std::vector<NamedFile> files;
    for (auto& [name, bytes] : recordFileContents(f))
        files.push_back({std::move(name), std::move(bytes)});
    for (const ModelTexture& t : textures)
        files.push_back({t.fileName, encodeTga(t.image)});
    const std::string list = texturesList(textures);
    files.push_back({"Textures.txt", std::vector<std::uint8_t>(list.begin(), list.end())});
    files.push_back({lightmapFile, encodeTga(lightmap)});
    if (start) {
        const std::string settings = sceneSettingsText(*start);
        files.push_back(
            {sceneSettingsFile, std::vector<std::uint8_t>(settings.begin(), settings.end())});
    }
    return files;
}
