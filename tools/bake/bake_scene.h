// The whole bake: model the place, pack charts, bake and dilate the lightmap, make the files.
#pragma once

#include "tools/bake/lightmap_bake.h"
#include "tools/bake/scene_files.h"

struct BakeOptions {
    int scale = 1; // n x n copies of the place
    BakeSettings light;
};

struct BakeTimings {
    double model = 0, textures = 0, lightmap = 0, dilate = 0; // seconds
    double total = 0; // wall-clock; textures are made while the lightmap bakes
};

struct BakedScene {
    SceneModel model;
    std::vector<Triangle> triangles;
    AtlasLayout atlas;
    SceneFiles files;
    LightmapTexels texels; // linear light after dilation, with each lumel's state
    int bakedLumels = 0;   // lumels sampled on a face
    double atlasFill = 0;  // share of the atlas inside padded charts
    BakeTimings timings;
};

BakedScene bakeScene(const BakeOptions& options);
