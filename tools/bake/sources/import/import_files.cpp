/*
 * Turns a baked model into the named files of its scene folder, gathering vertex records, textures
 * and settings text for sceneFolderFiles.
 */
#include "tools/bake/sources/import/import_files.h"

#include "tools/bake/scene_files/scene_files.h"

#include <algorithm>

// Must run before the lightmap coordinates are made: they match triangles by position. Each
// material index must be valid, as it is used unchecked.
void sortByTexture(Model& scene) {
    std::stable_sort(scene.triangles.begin(), scene.triangles.end(),
                     [&](const MeshTriangle& a, const MeshTriangle& b) {
                         return scene.materials[a.material].textureId <
                                scene.materials[b.material].textureId;
                     });
}

std::vector<NamedFile>
importedSceneFiles(const Model& scene, const std::vector<std::array<Vec2, 3>>& lightmapUv,
                   const std::vector<ModelTexture>& textures, const RgbImage& lightmap,
                   const std::optional<StartView>& start, int lightmapScale) {
    SceneFiles f;
    fillVertexRecords(f, scene, lightmapUv);
    std::vector<NamedImage> named;
    // By reference, since `named` keeps pointers to the images in `textures`.
    for (const ModelTexture& t : textures)
        named.push_back({t.fileName, &t.image});
    std::string settings = start ? sceneSettingsText(*start) : "";
    if (lightmapScale > 1)
        settings += "lightmap_scale " + std::to_string(lightmapScale) + "\n";
    return sceneFolderFiles(f, named, true, lightmap, settings);
}
