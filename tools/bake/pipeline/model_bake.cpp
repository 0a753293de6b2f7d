#include "tools/bake/pipeline/model_bake.h"

#include "tools/bake/charts/model_charts.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/light/ray_targets.h"

#include <chrono>

ModelBake bakeModel(const Model& model, const ModelBakeOptions& options, const BakeContext& context,
                    StageTimes& timings) {
    ModelBake baked;
    context.progress("lightmap layout", 0);
    baked.charts = options.layoutShapes
                       ? modelCharts(model, options.layoutShapes(), options.charts, context)
                       : modelCharts(model, model.triangles, options.charts, context);
    timings.lap("charts", true);
    const auto start = std::chrono::steady_clock::now();
    if (options.keepRays)
        baked.rays = std::make_shared<const LightRays>(model, context);
    const double raysMade = secondsSince(start);
    baked.texels =
        bakeLightmap(model, baked.charts, options.light, context, &baked.light, baked.rays);
    if (baked.rays) { // made here rather than by the light stage: timed as its first step
        baked.light.stages.insert(baked.light.stages.begin(), {"ray scene", 0, raysMade});
        baked.light.seconds += raysMade;
    }
    baked.lightmap = {baked.texels.width, baked.texels.height,
                      encodeLightmap(baked.texels, context, options.lightmapScale)};
    timings.lap("light");
    return baked;
}
