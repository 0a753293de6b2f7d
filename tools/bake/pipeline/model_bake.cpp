/*
 * Lays out a model's charts, lights the texels of that layout and encodes them as the lightmap
 * image, each step reading what the one before left in the result.
 */
#include "tools/bake/pipeline/model_bake.h"

#include "tools/bake/charts/model_charts.h"
#include "tools/bake/light/dilate.h"

ModelBake bakeModel(const Model& model, const ModelBakeOptions& options, const BakeContext& context,
                    StageTimes& timings) {
    ModelBake baked;
    context.progress("lightmap layout", 0);
    // The shapes from layoutShapes serve the layout alone; the light stage reads the model's own
    // triangles.
    baked.charts = options.layoutShapes
                       ? modelCharts(model, options.layoutShapes(), options.charts, context)
                       : modelCharts(model, model.triangles, options.charts, context);
    timings.lap("charts", true);
    baked.texels = bakeLightmap(model, baked.charts, options.light, context, &baked.light,
                                options.keepRays ? &baked.rays : nullptr);
    baked.lightmap = {baked.texels.width, baked.texels.height,
                      encodeLightmap(baked.texels, context, options.lightmapScale)};
    timings.lap("light");
    return baked;
}
