#include "tools/bake/sources/courtyard/bake_scene.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/image/base_textures.h"
#include "tools/bake/image/srgb.h"
#include "tools/bake/sources/courtyard/courtyard_model.h"

#include <algorithm>
#include <utility>

LightOptions courtyardLight(const BakeOptions& options) {
    LightOptions light;
    light.sun = false; // the place's sun is one of its lamps
    light.modelLights = true;
    light.skyReach = 600; // beyond this the place is open
    light.skyRays = options.skyRays;
    light.bounces = options.bounces;
    light.rescue = false; // the place's faces meet without burying lumels
    light.exposure = 1;
    if (options.bounces == 0) {
        // A ray that meets the place sees its ground's colour, for the light thrown back, and
        // each lumel keeps the light of its own rays.
        light.blockedSky = light.sky.ground;
        light.moreRaysWhereBlocked = false;
        light.filter = false;
    }
    return light;
}

BakedScene bakeScene(const BakeOptions& options, const BakeContext& context) {
    BakedScene baked;
    StageTimes& t = baked.timings;
    const Place place = buildPlace(options.scale, context);
    const std::vector<Triangle> triangles = triangulate(place.faces, context);
    baked.model = courtyardModel(place, triangles, context);
    t.lap("model");

    baked.files.wall = makeWallTexture(baseTextureSize, context);
    baked.files.ground = makeGroundTexture(baseTextureSize, context);
    baked.files.roof = makeRoofTexture(baseTextureSize, context);
    // Bounced light takes each surface's colour (materials in texture id order).
    const RgbImage* textures[] = {&baked.files.wall, &baked.files.ground, &baked.files.roof};
    for (std::size_t k = 0; k < std::size(textures); ++k)
        baked.model.materials[k].albedo = meanLinearColour(*textures[k]);
    t.lap("textures");

    ModelBakeOptions bake;
    bake.light = courtyardLight(options);
    bake.keepRays = true;
    ModelBake lit = bakeModel(baked.model, bake, context, t);
    fillVertexRecords(baked.files, baked.model, lit.charts.uv, context);
    baked.charts = std::move(lit.charts);
    baked.files.lightmap = std::move(lit.lightmap);
    baked.light = std::move(lit.light);
    baked.bakedLumels =
        static_cast<int>(std::count(lit.texels.state.begin(), lit.texels.state.end(), lumelBaked));
    baked.texels = std::move(lit.texels);
    baked.rays = std::move(lit.rays);
    t.lap("files");
    t.finish();
    return baked;
}
