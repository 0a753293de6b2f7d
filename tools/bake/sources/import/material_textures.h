// Every material's base texture: its image (a file beside the model or embedded in it) times
// its colour factor, at a power-of-two size, or a small texture of its colour; identical
// textures once.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/core/bake_log.h"
#include "tools/bake/image/image.h"
#include "tools/bake/sources/import/asset_paths.h"
#include "tools/bake/sources/import/model_file.h"

#include <string>
#include <vector>

constexpr int largestBaseTexture = 1024;
constexpr int maxBaseTextures = 256;
constexpr int colorTextureSize = 4;
// The base textures' share of the 32-bit viewer's memory: RGBA texels with their mipmaps.
constexpr long long baseTextureBudget = 256ll << 20;

struct ModelTexture {
    std::string fileName; // a plain name in the scene folder
    RgbImage image;       // rows from t = 0
};

// Makes the base textures of geometry's materials and sets each material's textureId and
// albedo. scene: the file's own textures (nullptr: none); assets: the model, beside which
// references are looked for, and the files it may read. Warnings (missing, refused or
// unreadable files, textures made smaller) go to `log`. Throws ImportError when more than
// maxBaseTextures remain.
std::vector<ModelTexture> makeBaseTextures(ModelGeometry& geometry, const aiScene* scene,
                                           const AssetFolders& assets, BakeLog& log,
                                           const BakeContext& context = {});

// Bytes of GL memory the textures take in the viewer: 4 per texel, mipmaps included.
long long viewerTextureBytes(const std::vector<ModelTexture>& textures);

// Textures.txt: line k names base texture k.
std::string texturesList(const std::vector<ModelTexture>& textures);
