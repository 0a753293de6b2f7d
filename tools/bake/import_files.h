// An imported model's scene folder: the six vertex files, the base textures and
// Textures.txt, the lightmap; written into a fresh folder beside the target and swapped in.
#pragma once

#include "tools/bake/image.h"
#include "tools/bake/material_textures.h"
#include "tools/bake/mesh.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct NamedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Orders the triangles by their material's base texture (stably), so that the viewer draws
// each texture's vertices with one call.
void sortByTexture(ImportedScene& scene);

// The scene folder's files: lightmapUv holds each triangle's atlas coordinates.
std::vector<NamedFile> importedSceneFiles(const ImportedScene& scene,
                                          const std::vector<std::array<Vec2, 3>>& lightmapUv,
                                          const std::vector<ModelTexture>& textures,
                                          const RgbImage& lightmap);

// Throws std::runtime_error when `folder` may not become a scene folder: it is a file, or a
// folder that holds other things than a scene (no Vertices.sng) or folders.
void checkSceneFolder(const std::string& folder);

// Writes the files into a new folder beside `folder` and swaps it in: on failure nothing is
// left and a scene already in `folder` stays as it was. Files of the old folder that are not
// scene files (Log.txt, pictures, a copied viewer) move over to the new one.
void writeSceneFolder(const std::string& folder, const std::vector<NamedFile>& files);
