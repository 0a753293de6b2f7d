// The whole bake: model the place, pack charts, bake and dilate the lightmap, make the files.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/light/light_figures.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/pipeline/model_bake.h"
#include "tools/bake/scene_files/scene_files.h"

#include <memory>

struct BakeOptions {
    int scale = 1; // n x n copies of the place
    int skyRays = 32;
    int bounces = 0;
};

// The place's light: its lamps (the sun among them) and the sky, open beyond the roofs.
LightOptions courtyardLight(const BakeOptions& options);

struct BakedScene {
    Model model;                           // the place's triangles, their materials and its lamps
    MeshCharts charts;                     // one per face of the place, in face order
    std::shared_ptr<const LightRays> rays; // the light's, kept for the preview and the icons
    SceneFiles files;
    LightmapTexels texels; // linear light after dilation, with each lumel's state
    int bakedLumels = 0;   // lumels sampled on a face
    StageTimes timings;    // model, textures, charts (on one thread), light, files
    LightFigures light;    // the rays of the light stage
};

// The bytes do not depend on the context's threads.
BakedScene bakeScene(const BakeOptions& options, const BakeContext& context = {});
