#include "tools/bake/sources/courtyard/bake_scene.h"
#include "tools/bake/charts/model_charts.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/image/base_textures.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/sources/courtyard/courtyard_model.h"

#include <algorithm>
#include <utility>

BakedScene bakeScene(const BakeOptions& options, const BakeContext& context) {
    BakedScene baked;
    StageTimes& t = baked.timings;
    const Place place = buildPlace(options.scale, context);
    t.lap("model");
    const std::vector<Triangle> triangles = triangulate(place.faces, context);
    baked.model = courtyardModel(place, triangles, context);
    baked.charts = modelCharts(baked.model, baked.model.triangles, {}, context);
    fillVertexRecords(baked.files, baked.model, baked.charts.uv, context);
    t.lap("charts", true);

    baked.files.wall = makeWallTexture(baseTextureSize, context);
    baked.files.ground = makeGroundTexture(baseTextureSize, context);
    baked.files.roof = makeRoofTexture(baseTextureSize, context);
    t.lap("textures");

    baked.rays = std::make_shared<const RayScene>(baked.model.triangles, context.threads);
    t.lap("rays");
    long long traced = 0;
    LightmapTexels texels =
        bakeLightmap(baked.model, baked.charts, *baked.rays, options.light, context, &traced);
    t.lap("lightmap");

    dilateCharts(texels, baked.charts.rects, context);
    fillUnused(texels, context);
    baked.files.lightmap.width = texels.width;
    baked.files.lightmap.height = texels.height;
    baked.files.lightmap.rgb = encodeLightmap(texels, context);
    t.lap("dilation");
    baked.light.stages = {{"ray scene", 0, t.seconds("rays")},
                          {"lumels", traced, t.seconds("lightmap")},
                          {"dilation", 0, t.seconds("dilation")}};
    baked.light.rays = traced;
    for (const LightFigures::Stage& stage : baked.light.stages)
        baked.light.seconds += stage.seconds;
    baked.bakedLumels =
        static_cast<int>(std::count(texels.state.begin(), texels.state.end(), lumelBaked));
    baked.texels = std::move(texels);
    t.finish();
    return baked;
}
