/*
 * Runs the bake stages in order and gathers their results and timings in one BakedScene. The
 * model, triangles and atlas come first because the later stages read them. The texture thread
 * writes only its own three images and its own timing, so it overlaps the lightmap bake without a
 * lock.
 */
#include "tools/bake/bake_scene.h"
#include "tools/bake/base_textures.h"
#include "tools/bake/dilate.h"

#include <chrono>
#include <thread>
#include <utility>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

BakedScene bakeScene(const BakeOptions& options) {
    using Clock = std::chrono::steady_clock;
    // Declared before the texture thread, so if the bake throws, the jthread is joined while the
    // object it writes to still exists.
    BakedScene baked;
    const auto begin = Clock::now();
    auto start = begin;
    baked.model = buildPlace(options.scale);
    baked.triangles = triangulate(baked.model.faces);
    baked.atlas = packCharts(baked.model.faces);
    fillVertexRecords(baked.files, baked.triangles, baked.model.faces, baked.atlas);
    baked.timings.model = secondsSince(start);

    // The base textures do not depend on the lightmap: made beside the bake.
    std::jthread textures([&baked] {
        auto made = Clock::now();
        baked.files.wall = makeWallTexture();
        baked.files.ground = makeGroundTexture();
        baked.files.roof = makeRoofTexture();
        baked.timings.textures = secondsSince(made);
    });

    start = Clock::now();
    RayScene rays(baked.triangles, options.light.threads);
    LightmapTexels texels = bakeLightmap(baked.model, rays, baked.atlas, options.light);
    baked.timings.lightmap = secondsSince(start);
    // Time spent waiting here counts only towards the total, not towards the lightmap or dilate
    // timings.
    textures.join();

    start = Clock::now();
    for (std::uint8_t s : texels.state)
        baked.bakedLumels += s == lumelBaked;
    dilateCharts(texels, baked.atlas);
    fillUnused(texels);
    baked.files.lightmap.width = texels.width;
    baked.files.lightmap.height = texels.height;
    baked.files.lightmap.rgb = encodeLightmap(texels);
    baked.timings.dilate = secondsSince(start);
    // The move comes last because the encoding and the image size above still read the texels.
    baked.texels = std::move(texels);
    baked.timings.total = secondsSince(begin);

    long long used = 0;
    // Areas are summed in 64 bits, and padding counts as used space.
    for (const ChartRect& r : baked.atlas.charts)
        used += static_cast<long long>(r.w) * r.h;
    baked.atlasFill =
        static_cast<double>(used) / (static_cast<double>(baked.atlas.width) * baked.atlas.height);
    return baked;
}
