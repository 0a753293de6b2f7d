// An imported model's scene folder's files: the six vertex files, the base textures and
// Textures.txt, the lightmap and Scene.txt: the start view, walking and the lightmap's scale.
#pragma once

#include "tools/bake/image/image.h"
#include "tools/bake/model/model.h"
#include "tools/bake/scene_files/scene_folder.h"
#include "tools/bake/sources/import/material_textures.h"
#include "tools/bake/sources/import/start_pose.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Orders the triangles by their material's base texture (stably), so that the viewer draws
// each texture's vertices with one call.
void sortByTexture(Model& scene);

// The scene folder's files: lightmapUv holds each triangle's atlas coordinates; the viewer
// starts at `start` and walks, and draws the lightmap times lightmapScale.
std::vector<NamedFile>
importedSceneFiles(const Model& scene, const std::vector<std::array<Vec2, 3>>& lightmapUv,
                   const std::vector<ModelTexture>& textures, const RgbImage& lightmap,
                   const std::optional<StartView>& start = std::nullopt, int lightmapScale = 1);
