// The light of an imported model: shadows, bounced light, emitters, glass, the file's lights.
#include "tests/tools/bake/mesh_shapes.h"
#include "tools/bake/core/bake_log.h"
#include "tools/bake/image/image.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/light/mesh_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

struct Baked {
    Model scene;
    MeshCharts charts;
    RgbImage image;
};

// The lightmap's bytes, stored for the viewer to draw times lightmapScale.
Baked bake(Model scene, LightOptions options = {}, LightFigures* figures = nullptr,
           const BakeContext& context = {}, int lightmapScale = 1) {
    ChartOptions layout;
    layout.lumelSize = 2;
    Baked out{std::move(scene), {}, {}};
    out.charts = layoutCharts(out.scene.triangles, layout, context);
    const LightmapTexels texels = bakeLightmap(out.scene, out.charts, options, context, figures);
    out.image = {texels.width, texels.height, encodeLightmap(texels, context, lightmapScale)};
    return out;
}

// Mean of the r, g, b at a point of a surface facing `facing`: of the lumel there, or drawn
// as the viewer draws it, between the four lumels around.
float brightnessAt(const Baked& b, Vec3 point, Vec3 facing, bool drawn = false) {
    for (std::size_t t = 0; t < b.scene.triangles.size(); ++t) {
        const MeshTriangle& tri = b.scene.triangles[t];
        Vec3 n = normalize(cross(tri.p[2] - tri.p[0], tri.p[1] - tri.p[0]));
        if (dot(n, facing) < 0.99f || std::fabs(dot(point - tri.p[0], n)) > 1e-3f)
            continue;
        Vec3 v0 = tri.p[1] - tri.p[0], v1 = tri.p[2] - tri.p[0], v2 = point - tri.p[0];
        float d00 = dot(v0, v0), d01 = dot(v0, v1), d11 = dot(v1, v1);
        float d20 = dot(v2, v0), d21 = dot(v2, v1);
        float denom = d00 * d11 - d01 * d01;
        float b1 = (d11 * d20 - d01 * d21) / denom, b2 = (d00 * d21 - d01 * d20) / denom;
        if (b1 < 0 || b2 < 0 || b1 + b2 > 1)
            continue;
        const auto& uv = b.charts.uv[t];
        const float u = (uv[0].s + (uv[1].s - uv[0].s) * b1 + (uv[2].s - uv[0].s) * b2) *
                        b.charts.width,
                    v = (uv[0].t + (uv[1].t - uv[0].t) * b1 + (uv[2].t - uv[0].t) * b2) *
                        b.charts.height;
        const auto level = [&](int x, int y) {
            const std::uint8_t* p =
                &b.image.rgb[3 * (static_cast<std::size_t>(y) * b.image.width + x)];
            return (p[0] + p[1] + p[2]) / 3.0f;
        };
        if (!drawn)
            return level(static_cast<int>(u), static_cast<int>(v));
        const int x = static_cast<int>(std::floor(u - 0.5f)),
                  y = static_cast<int>(std::floor(v - 0.5f));
        const float fx = u - 0.5f - x, fy = v - 0.5f - y;
        return (level(x, y) * (1 - fx) + level(x + 1, y) * fx) * (1 - fy) +
               (level(x, y + 1) * (1 - fx) + level(x + 1, y + 1) * fx) * fy;
    }
    ADD_FAILURE() << "no surface at " << point.x << "," << point.y << "," << point.z;
    return 0;
}

const Vec3 up{0, 1, 0}, down{0, -1, 0};

// A ground and two boxes; the default sun comes from -x, -z, 45 degrees up.
Model twoBoxes() {
    Model scene;
    scene.materials.resize(1);
    addRect(scene.triangles, {-200, 0, -200}, {400, 0, 0}, {0, 0, 400}, up);
    addBox(scene.triangles, {-20, 0, -20}, {20, 80, 20});
    addBox(scene.triangles, {-150, 0, 100}, {-120, 30, 130});
    return scene;
}

// A closed room seen from inside, 100 x 50 x 100; with a window in its -x wall when asked.
void addRoom(Model& scene, bool window) {
    auto& t = scene.triangles;
    addRect(t, {-50, 0, -50}, {100, 0, 0}, {0, 0, 100}, up);    // floor
    addRect(t, {-50, 50, -50}, {100, 0, 0}, {0, 0, 100}, down); // ceiling
    addRect(t, {50, 0, -50}, {0, 50, 0}, {0, 0, 100}, {-1, 0, 0});
    addRect(t, {-50, 0, -50}, {100, 0, 0}, {0, 50, 0}, {0, 0, 1});
    addRect(t, {-50, 0, 50}, {100, 0, 0}, {0, 50, 0}, {0, 0, -1});
    const Vec3 in{1, 0, 0};
    if (!window) {
        addRect(t, {-50, 0, -50}, {0, 50, 0}, {0, 0, 100}, in);
        return;
    }
    // The window: y 15..45, z -25..25.
    addRect(t, {-50, 0, -50}, {0, 15, 0}, {0, 0, 100}, in);
    addRect(t, {-50, 45, -50}, {0, 5, 0}, {0, 0, 100}, in);
    addRect(t, {-50, 15, -50}, {0, 30, 0}, {0, 0, 25}, in);
    addRect(t, {-50, 15, 25}, {0, 30, 0}, {0, 0, 25}, in);
}

} // namespace

TEST(MeshLight, BoxCastsAShadowAndSunlitGroundDoesNotClip) {
    Baked b = bake(twoBoxes());
    ASSERT_EQ(b.image.width, b.charts.width);
    ASSERT_EQ(b.image.height, b.charts.height);
    ASSERT_EQ(b.image.rgb.size(), 3u * b.image.width * b.image.height);
    float shadow = brightnessAt(b, {52, 0, 30}, up), sun = brightnessAt(b, {-60, 0, -70}, up);
    EXPECT_LT(shadow, 0.7f * sun) << "shadow " << shadow << ", sun " << sun;
    EXPECT_GT(shadow, 20) << "sky light in the shadow";
    EXPECT_LT(sun, 250) << "sunlit ground clipped";
    // The box's side facing away from the sun is darker than its side facing it.
    EXPECT_LT(brightnessAt(b, {20, 40, 0}, {1, 0, 0}), brightnessAt(b, {-20, 40, 0}, {-1, 0, 0}));
}

TEST(MeshLight, InteriorLitThroughAWindowIsNotBlackWithBounces) {
    Model room;
    room.materials.resize(1);
    addRoom(room, true);
    LightOptions none;
    none.bounces = 0;
    const Vec3 ceiling{30, 50, 30}, backWall{50, 25, 0};
    Baked direct = bake(room, none), bounced = bake(room);
    float ceiling0 = brightnessAt(direct, ceiling, down);
    float ceiling2 = brightnessAt(bounced, ceiling, down);
    EXPECT_GT(ceiling2, 25);
    EXPECT_GT(ceiling2, ceiling0 * 1.3f) << "bounced " << ceiling2 << ", not " << ceiling0;
    EXPECT_GT(brightnessAt(bounced, backWall, {-1, 0, 0}), 25);
}

// Drawn at twice the stored bytes, the lightmap keeps sunlit surfaces off the top and lifts a
// room lit through a window well above what the bytes of today's encoding give it.
TEST(MeshLight, AScaledLightmapLiftsTheRoomAndClipsNoSunlitSurface) {
    Model room;
    room.materials.resize(1);
    addRoom(room, true);
    const Baked roomToday = bake(room), roomScaled = bake(room, {}, nullptr, {}, 2);
    for (const auto& [point, facing] :
         {std::pair{Vec3{30, 50, 30}, down}, std::pair{Vec3{50, 25, 0}, Vec3{-1, 0, 0}},
          std::pair{Vec3{0, 25, 50}, Vec3{0, 0, -1}}}) {
        const float today = brightnessAt(roomToday, point, facing);
        const float drawn = 2 * brightnessAt(roomScaled, point, facing);
        EXPECT_GT(drawn, 1.4f * today) << point.x << "," << point.y << "," << point.z;
    }

    const Baked outToday = bake(twoBoxes()), outScaled = bake(twoBoxes(), {}, nullptr, {}, 2);
    const auto clipped = [](const Baked& b) {
        return std::count(b.image.rgb.begin(), b.image.rgb.end(), std::uint8_t{255});
    };
    EXPECT_GT(clipped(outToday), 0) << "the brightest lumels clip in today's encoding";
    EXPECT_EQ(clipped(outScaled), 0);
    const Vec3 sunlit{-60, 0, -70};
    const float today = brightnessAt(outToday, sunlit, up);
    const float drawn = 2 * brightnessAt(outScaled, sunlit, up);
    EXPECT_GT(drawn, today) << "sunlit ground drawn a little brighter than its texture";
    EXPECT_LT(drawn, 1.25f * 255) << "and not far past it";
}

// A ground with a copy of part of it laid a little over it, closer than a lumel: the ground
// beneath is drawn where the two fight, and must look the same as the copy.
TEST(MeshLight, ASurfaceJustUnderACopyOfItIsLitLikeTheCopy) {
    Model scene;
    scene.materials.resize(1);
    addRect(scene.triangles, {-200, 0, -200}, {400, 0, 0}, {0, 0, 400}, up);
    addRect(scene.triangles, {-50, 0.1f, -50}, {100, 0, 0}, {0, 0, 100}, up);
    const Baked b = bake(scene);
    for (const Vec3 at : {Vec3{0, 0, 0}, Vec3{30, 0, -20}, Vec3{-45, 0, 45}}) {
        const float under = brightnessAt(b, at, up);
        const float copy = brightnessAt(b, at + Vec3{0, 0.1f, 0}, up);
        EXPECT_GT(under, 0.9f * copy) << at.x << "," << at.z << ": " << under << " under " << copy;
    }
}

// A wall thinner than a lumel standing on the ground across the sun: the ground's lumels
// whose centres lie beside its shaded side keep the shadow, though a quarter of their square
// reaches under the wall and past it. Nothing reflects, so that the sky, the same on both
// sides, is all the shaded side gets.
TEST(MeshLight, AThinWallLetsNoSunThrough) {
    Model scene;
    scene.materials.resize(1);
    scene.materials[0].albedo = {0, 0, 0};
    auto& t = scene.triangles;
    addRect(t, {-200, 0, -200}, {400, 0, 0}, {0, 0, 400}, up); // triangles 0 and 1
    // Along u, its shaded side facing s (the default sun comes from -x, -z), 0.2 thick, askew
    // to the lumels.
    const Vec3 u = normalize({1, 0, -0.6f}), s = normalize({0.6f, 0, 1}), height{0, 40, 0};
    const Vec3 a = u * -100, length = u * 200, thick = s * 0.2f;
    addRect(t, a - s * 0.1f, length, height, -s);
    addRect(t, a + s * 0.1f, length, height, s);
    addRect(t, a - s * 0.1f + height, length, thick, up);
    addRect(t, a - s * 0.1f, thick, height, -u);
    addRect(t, a - s * 0.1f + length, thick, height, u);
    const Baked b = bake(scene);
    const float sunlit = brightnessAt(b, s * -10, up);
    float away = 0;
    for (float along = -50; along <= 50; along += 1.3f)
        away = std::max(away, brightnessAt(b, u * along + s * 10, up));
    EXPECT_GT(sunlit, away + 60) << "the shadow";
    float beside = 0;
    int lumels = 0;
    for (const LumelSample& sample : sampleLumels(b.charts, BakeContext(1)).samples) {
        const MeshTriangle& g = b.scene.triangles[sample.triangle];
        const Vec3 centre = g.p[0] + (g.p[1] - g.p[0]) * sample.b1 + (g.p[2] - g.p[0]) * sample.b2;
        const float off = dot(centre, s), along = dot(centre, u);
        if (sample.triangle > 1 || off < 0.2f || off > 0.6f || std::fabs(along) > 50)
            continue;
        const std::uint8_t* p = &b.image.rgb[3 * static_cast<std::size_t>(sample.lumel)];
        beside = std::max(beside, (p[0] + p[1] + p[2]) / 3.0f);
        ++lumels;
    }
    EXPECT_GT(lumels, 5);
    EXPECT_LT(beside, away + 2) << "beside the wall " << beside << ", in its shadow " << away;
}

// A ground of two charts meeting along x = 40 (the second in two halves, so that no edge is
// shared whole), under the shadow of a tower whose edges cross that line: the light drawn on
// the two sides of the line agrees, the shadow's edges running on without a step.
TEST(MeshLight, AShadowRunsAcrossAChartBorderWithoutAStep) {
    Model scene;
    scene.materials.resize(1);
    auto& t = scene.triangles;
    addRect(t, {-40, 0, -60}, {80, 0, 0}, {0, 0, 120}, up);
    addRect(t, {40, 0, -60}, {60, 0, 0}, {0, 0, 60}, up);
    addRect(t, {40, 0, 0}, {60, 0, 0}, {0, 0, 60}, up);
    addBox(t, {12, 0, -38}, {22, 60, -28});
    const Baked b = bake(scene);
    ASSERT_NE(b.charts.chart[0], b.charts.chart[2]);
    ASSERT_NE(b.charts.chart[0], b.charts.chart[4]);
    float step = 0, darkest = 255, brightest = 0;
    for (float z = -50; z <= 50; z += 0.25f) {
        const float left = brightnessAt(b, {39.99f, 0, z}, up, true);
        const float right = brightnessAt(b, {40.01f, 0, z}, up, true);
        step = std::max(step, std::fabs(left - right));
        darkest = std::min(darkest, left);
        brightest = std::max(brightest, left);
    }
    EXPECT_GT(brightest, darkest + 60) << "the shadow crosses the border";
    EXPECT_LT(step, 4) << "a step of " << step << " between the charts";
}

TEST(MeshLight, EmissiveMaterialLightsItsNeighbour) {
    Model room;
    room.materials.resize(2);
    addRoom(room, false);
    addRect(room.triangles, {-15, 49, -15}, {30, 0, 0}, {0, 0, 30}, down, 1); // a panel
    const Vec3 floor{20, 0, 10};
    Baked dark = bake(room);
    EXPECT_LT(brightnessAt(dark, floor, up), 3) << "a closed room without light";
    room.materials[1].emissive = {3, 3, 3};
    Baked lit = bake(room);
    EXPECT_GT(brightnessAt(lit, floor, up), 25);
    EXPECT_GT(brightnessAt(lit, {0, 49, 0}, down), 200) << "the panel itself glows";
}

TEST(MeshLight, GlassPaneLetsTheSunThrough) {
    auto pane = [](float opacity) {
        Model scene;
        scene.materials.resize(2);
        scene.materials[1].opacity = opacity;
        addRect(scene.triangles, {-200, 0, -200}, {400, 0, 0}, {0, 0, 400}, up);
        addRect(scene.triangles, {-60, 40, -60}, {120, 0, 0}, {0, 0, 120}, up, 1);
        return bake(scene);
    };
    const Vec3 under{30, 0, 30};
    float opaque = brightnessAt(pane(1), under, up), glass = brightnessAt(pane(0.2f), under, up);
    EXPECT_GT(glass, 1.5f * opaque) << "glass " << glass << ", opaque " << opaque;
}

TEST(MeshLight, FileLightsShineOnlyWhenAsked) {
    Model room;
    room.materials.resize(1);
    addRoom(room, false);
    MeshLight lamp;
    lamp.position = {0, 40, 0};
    lamp.color = {0.8f, 0.7f, 0.5f};
    room.lights.push_back(lamp);
    const Vec3 floor{20, 0, 10};
    EXPECT_LT(brightnessAt(bake(room), floor, up), 3);
    LightOptions withLights;
    withLights.modelLights = true;
    Baked lit = bake(room, withLights);
    EXPECT_GT(brightnessAt(lit, floor, up), 40);
    // Nearer the lamp is brighter: the floor below it against a corner of the floor.
    EXPECT_GT(brightnessAt(lit, {0, 0, 0}, up), brightnessAt(lit, {45, 0, 45}, up));
}

// A room lit through a window gets about half as many sky rays again as asked for, most of its
// samples' rays meeting its walls; a ground with two boxes few more than asked for.
TEST(MeshLight, TheNoisiestSamplesGetMoreRays) {
    const auto skyRays = [](Model scene) {
        LightFigures figures;
        const Baked baked = bake(std::move(scene), {}, &figures);
        long long rays = 0;
        for (const LightFigures::Stage& stage : figures.stages)
            if (stage.name == "sky")
                rays += stage.rays;
        return static_cast<double>(rays) /
               sampleLumels(baked.charts, BakeContext(1)).samples.size();
    };
    Model room;
    room.materials.resize(1);
    addRoom(room, true);
    const int asked = LightOptions{}.skyRays;
    EXPECT_GT(skyRays(room), 1.35 * asked);
    EXPECT_LT(skyRays(twoBoxes()), 1.125 * asked);
}

TEST(MeshLight, SameBytesForAnyThreadCountAndProgressIsTold) {
    Model scene = twoBoxes();
    addRoom(scene, true);
    BakeContext one(1);
    double last = -1;
    int calls = 0;
    one.onProgress = [&](const char*, double fraction) {
        ++calls;
        EXPECT_GE(fraction, 0);
        EXPECT_LE(fraction, 1);
        last = fraction;
    };
    const RgbImage first = bake(scene, {}, nullptr, one).image;
    EXPECT_GT(calls, 4);
    EXPECT_EQ(last, 1);
    for (int threads : {3, 0})
        EXPECT_TRUE(bake(scene, {}, nullptr, BakeContext(threads)).image.rgb == first.rgb)
            << threads << " threads";
}

// Where the bounces' store of hits runs out, part or all of the lumels trace their sky rays
// again in each bounce: more rays, the same light, and the log says so.
TEST(MeshLight, LumelsBeyondTheHitStoreTraceAgainForTheSameBytes) {
    Model scene;
    scene.materials.resize(1);
    addRoom(scene, true);
    auto bounceRays = [](const LightFigures& figures) {
        long long rays = 0;
        for (const LightFigures::Stage& stage : figures.stages)
            if (stage.name.starts_with("bounce"))
                rays += stage.rays;
        return rays;
    };
    LightFigures kept;
    const RgbImage first = bake(scene, {}, &kept).image;
    EXPECT_EQ(bounceRays(kept), 0);
    long long sky = 0;
    for (const LightFigures::Stage& stage : kept.stages)
        sky += stage.name == "sky" ? stage.rays : 0;
    for (std::size_t budget : {std::size_t{0}, std::size_t{64} << 10}) {
        LightOptions options;
        options.hitListBytes = budget;
        BakeLog log(nullptr);
        LightFigures figures;
        EXPECT_TRUE(bake(scene, options, &figures, BakeContext(log)).image.rgb == first.rgb)
            << budget << " bytes";
        const long long again = bounceRays(figures);
        EXPECT_GT(again, 0) << budget;
        EXPECT_LE(again, 2 * sky) << budget;
        EXPECT_EQ(again == 2 * sky, budget == 0) << budget;
        ASSERT_EQ(log.notes().size(), 1u) << budget;
        EXPECT_NE(log.notes()[0].find("again"), std::string::npos) << log.notes()[0];
    }
}

// --bench's rays: every ray of the stages that trace, and the whole stage's time around them.
TEST(MeshLight, FiguresCountTheRaysOfEachStage) {
    LightOptions options;
    options.skyRays = 8;
    options.bounces = 1;
    LightFigures figures;
    const Baked baked = bake(twoBoxes(), options, &figures);
    const long long samples =
        static_cast<long long>(sampleLumels(baked.charts, BakeContext(1)).samples.size());
    std::map<std::string, long long> rays;
    long long sum = 0;
    double seconds = 0;
    for (const LightFigures::Stage& stage : figures.stages) {
        rays[stage.name] += stage.rays;
        sum += stage.rays;
        seconds += stage.seconds;
        EXPECT_GE(stage.seconds, 0) << stage.name;
    }
    // Eight sky rays from each sample, four more from those whose rays mostly meet surfaces:
    // out of doors, few.
    EXPECT_EQ(rays["sky"] % 4, 0);
    EXPECT_GT(rays["sky"], samples * 8);
    EXPECT_LT(rays["sky"], samples * 9);
    // Four shadow rays from each sample that faces the sun: the ground and the sunlit sides.
    EXPECT_EQ(rays["sun"] % 4, 0);
    EXPECT_GT(rays["sun"], samples * 4 / 3);
    EXPECT_LT(rays["sun"], samples * 4);
    EXPECT_EQ(rays["bounce"], 0) << "bounces reuse the sky rays' hits";
    EXPECT_EQ(figures.rays, sum);
    EXPECT_GE(figures.seconds, seconds * 0.999);
    EXPECT_EQ(rays.count("filter") + rays.count("dilation"), 2u) << "non-tracing steps told too";
}
