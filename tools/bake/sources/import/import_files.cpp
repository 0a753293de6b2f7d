#include "tools/bake/sources/import/import_files.h"

#include "tools/bake/scene_files/scene_files.h"

#include <algorithm>

void sortByTexture(ImportedScene& scene) {
    std::stable_sort(scene.triangles.begin(), scene.triangles.end(),
                     [&](const MeshTriangle& a, const MeshTriangle& b) {
                         return scene.materials[a.material].textureId <
                                scene.materials[b.material].textureId;
                     });
}

std::vector<NamedFile>
importedSceneFiles(const ImportedScene& scene, const std::vector<std::array<Vec2, 3>>& lightmapUv,
                   const std::vector<ModelTexture>& textures, const RgbImage& lightmap,
                   const std::optional<StartView>& start, int lightmapScale) {
    SceneFiles f;
    for (std::size_t t = 0; t < scene.triangles.size(); ++t) {
        const MeshTriangle& tri = scene.triangles[t];
        for (int k = 0; k < 3; ++k) {
            f.vertices.push_back({tri.p[k].x, tri.p[k].y, tri.p[k].z});
            f.normals.push_back({tri.n[k].x, tri.n[k].y, tri.n[k].z});
            f.texCoords.push_back({tri.uv[k].s, tri.uv[k].t});
            f.textureIds.push_back(scene.materials[tri.material].textureId);
            const Vec2 a = t < lightmapUv.size() ? lightmapUv[t][k] : Vec2{};
            f.texCoords2.push_back({a.s, a.t});
            f.texture2Ids.push_back(0);
        }
    }
    std::vector<NamedImage> named;
    for (const ModelTexture& t : textures)
        named.push_back({t.fileName, &t.image});
    std::string settings = start ? sceneSettingsText(*start) : "";
    if (lightmapScale > 1)
        settings += "lightmap_scale " + std::to_string(lightmapScale) + "\n";
    return sceneFolderFiles(f, named, true, lightmap, settings);
}
