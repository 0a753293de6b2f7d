#include "tools/bake/sources/courtyard/bake_scene.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/image/base_textures.h"
#include "tools/bake/light/dilate.h"

#include <algorithm>
#include <chrono>
#include <utility>

BakedScene bakeScene(const BakeOptions& options) {
    using Clock = std::chrono::steady_clock;
    BakedScene baked;
    const auto begin = Clock::now();
    auto start = begin;
    baked.model = buildPlace(options.scale);
    baked.triangles = triangulate(baked.model.faces);
    baked.atlas = packCharts(baked.model.faces);
    fillVertexRecords(baked.files, baked.triangles, baked.model.faces, baked.atlas);
    baked.timings.model = secondsSince(start);

    const int threads = options.light.threads;
    start = Clock::now();
    baked.files.wall = makeWallTexture(baseTextureSize, threads);
    baked.files.ground = makeGroundTexture(baseTextureSize, threads);
    baked.files.roof = makeRoofTexture(baseTextureSize, threads);
    baked.timings.textures = secondsSince(start);

    start = Clock::now();
    baked.rays = std::make_shared<const RayScene>(baked.triangles, threads);
    baked.timings.rays = secondsSince(start);
    start = Clock::now();
    long long traced = 0;
    LightmapTexels texels =
        bakeLightmap(baked.model, *baked.rays, baked.atlas, options.light, &traced);
    baked.timings.lightmap = secondsSince(start);

    start = Clock::now();
    dilateCharts(texels, baked.atlas, threads);
    fillUnused(texels, threads);
    baked.files.lightmap.width = texels.width;
    baked.files.lightmap.height = texels.height;
    baked.files.lightmap.rgb = encodeLightmap(texels, threads);
    baked.timings.dilate = secondsSince(start);
    const BakeTimings& t = baked.timings;
    baked.light.stages = {
        {"ray scene", 0, t.rays}, {"lumels", traced, t.lightmap}, {"dilation", 0, t.dilate}};
    baked.light.rays = traced;
    baked.light.seconds = t.rays + t.lightmap + t.dilate;
    baked.bakedLumels =
        static_cast<int>(std::count(texels.state.begin(), texels.state.end(), lumelBaked));
    baked.texels = std::move(texels);
    baked.timings.total = secondsSince(begin);

    long long used = 0;
    for (const ChartRect& r : baked.atlas.charts)
        used += static_cast<long long>(r.w) * r.h;
    baked.atlasFill =
        static_cast<double>(used) / (static_cast<double>(baked.atlas.width) * baked.atlas.height);
    return baked;
}
