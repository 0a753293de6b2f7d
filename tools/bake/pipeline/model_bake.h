// A model's bake, the same for every scene: its charts laid out, its lightmap lit, dilated and
// stored as bytes. Each source makes the model before and its files after.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/image/image.h"
#include "tools/bake/light/light_figures.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/light/lightmap_texels.h"
#include "tools/bake/model/model.h"

#include <functional>
#include <memory>
#include <vector>

struct ModelBakeOptions {
    ChartOptions charts;
    // The model's triangles as the layout is to see them, in the same order, made when the
    // layout runs; none: as they are.
    std::function<std::vector<MeshTriangle>()> layoutShapes;
    LightOptions light;
    int lightmapScale = 1; // the viewer draws the lightmap times this
    bool keepRays = false; // the light's ray scene, for views of the scene after the bake
};

struct ModelBake {
    MeshCharts charts;
    LightmapTexels texels;                 // the lightmap's linear light and each lumel's state
    RgbImage lightmap;                     // its bytes
    LightFigures light;                    // the rays of the light stage
    std::shared_ptr<const LightRays> rays; // when kept
};

// Laps "charts" and "light" in `timings`. Throws
// std::runtime_error with the reason when the charts cannot fit the largest atlas. The bytes
// do not depend on the context's threads.
ModelBake bakeModel(const Model& model, const ModelBakeOptions& options, const BakeContext& context,
                    StageTimes& timings);
