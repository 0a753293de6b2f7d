// Lumel light: shadows behind walls, inverse-square falloff with a range, sky light.
#include "tools/bake/charts/model_charts.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/sources/courtyard/courtyard_model.h"
#include "tools/bake/sources/courtyard/triangles.h"
#include "tools/bake/sources/courtyard/walls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const Vec3 sAxis{0, 0, 1}, tAxis{1, 0, 0}, up{0, 1, 0}; // the ground's frame

// Ground 400 x 400 around the origin; a wall across x = 0 when `wall` is set.
Place fixture(bool wall) {
    Place place;
    Face ground = planeFace({-200, 0, -200}, sAxis, tAxis, groundTexture);
    addRect(ground, 0, 0, 400, 400);
    finishFace(ground);
    place.faces.push_back(ground);
    if (wall)
        addWall(place.faces, {{-5, 0, -100}, {0, 0, 1}, 200, 10, {{0, 60}}, {{0, 60}}, {}});
    place.lights.push_back(lamp({-60, 40, 0}, {1, 1, 1}, 3600, 300));
    return place;
}

// The lamps alone, unless a sky is given.
const Sky black{{0, 0, 0}, {0, 0, 0}};

BakeSettings settingsOf(int skyRays, Sky sky = black) {
    BakeSettings settings;
    settings.skyRays = skyRays;
    settings.sky = sky;
    return settings;
}

float lightOnGround(const Place& place, Vec3 p, int skyRays = 1, Sky sky = black) {
    const Model model = courtyardModel(place, triangulate(place.faces));
    RayScene rays(model.triangles);
    return lightAt(model, rays, p, sAxis, tAxis, up, 7, settingsOf(skyRays, sky)).x;
}

} // namespace

TEST(Lighting, AWallBetweenLightAndLumelLeavesTheFarSideInShadow) {
    Place open = fixture(false), walled = fixture(true);
    const Vec3 nearSide{-30, 0, 0}, farSide{40, 0, 0};
    float litFar = lightOnGround(open, farSide);
    float shadowFar = lightOnGround(walled, farSide);
    EXPECT_GT(litFar, 0.1f);
    EXPECT_LT(shadowFar, 0.1f * litFar);
    // The light's own side of the wall keeps its light.
    EXPECT_NEAR(lightOnGround(walled, nearSide), lightOnGround(open, nearSide), 1e-6f);
    // Past the wall's end the light comes round again.
    EXPECT_NEAR(lightOnGround(walled, {40, 0, 190}), lightOnGround(open, {40, 0, 190}), 1e-6f);
}

TEST(Lighting, FallsOffWithDistanceAndEndsAtTheRange) {
    Place scene = fixture(false);
    scene.lights[0] = lamp({0, 10, 0}, {1, 1, 1}, 3600, 150);
    float previous = 1e30f;
    for (float x : {0.0f, 10.0f, 20.0f, 40.0f, 80.0f, 120.0f}) {
        float v = lightOnGround(scene, {x, 0, 0});
        EXPECT_LT(v, previous) << x;
        previous = v;
    }
    // Directly below: intensity / distance^2 (the sample sits slightly above the ground).
    float below = lightOnGround(scene, {0, 0, 0});
    float d = 10 - BakeSettings{}.normalOffset;
    EXPECT_NEAR(below, 3600 / (d * d), 0.02f * 3600 / (d * d));
    EXPECT_EQ(lightOnGround(scene, {149.9f, 0, 0}), 0);
    EXPECT_EQ(lightOnGround(scene, {160, 0, 0}), 0);
}

TEST(Lighting, LightFromBehindTheSurfaceDoesNotCount) {
    Place scene = fixture(false);
    scene.lights[0].position = {0, -20, 0};
    EXPECT_EQ(lightOnGround(scene, {0, 0, 0}), 0);
}

TEST(Lighting, SkyLightIsDimmedNextToAWallButNeverBlack) {
    Place open = fixture(false), walled = fixture(true);
    for (Place* s : {&open, &walled})
        s->lights.clear();
    const Sky sky{{1, 1, 1}, {0.1f, 0.1f, 0.1f}};
    float free = lightOnGround(open, {20, 0, 0}, 64, sky);
    float corner = lightOnGround(walled, {6, 0, 0}, 64, sky);
    EXPECT_GT(free, 0.5f);
    EXPECT_LT(corner, 0.8f * free);
    EXPECT_GT(corner, 0.1f);
}

TEST(Lighting, BakedLumelsBehindAWallAreDarkerThanInFrontOfIt) {
    Place scene = fixture(true);
    const Model model = courtyardModel(scene, triangulate(scene.faces));
    AtlasLayout atlas = packCharts(model.charts.extent);
    RayScene rays(model.triangles);
    LightmapTexels texels = bakeLightmap(model, suppliedCharts(model, atlas), rays,
                                         settingsOf(16, {{0.3f, 0.3f, 0.3f}, {0.1f, 0.1f, 0.1f}}));
    // The ground is face 0; its chart's s runs along +z and t along +x from (-200, 0, -200).
    auto lumel = [&](float x, float z) {
        Vec2 a = atlasCoord(atlas, 0, {z + 200, x + 200});
        int i = static_cast<int>(a.s * atlas.width), j = static_cast<int>(a.t * atlas.height);
        EXPECT_EQ(texels.stateAt(i, j), lumelBaked);
        return texels.at(i, j).x;
    };
    float lit = lumel(-30, 0), shadowed = lumel(40, 0);
    EXPECT_LT(shadowed, 0.5f * lit);
    EXPECT_GT(shadowed, 0.0f); // sky light still reaches it
    // Lumels off every face are left for dilation.
    int empty = 0;
    for (std::uint8_t s : texels.state)
        empty += s == lumelEmpty;
    EXPECT_GT(empty, 0);
}

TEST(Lighting, OnlyLightsThatCanReachAFaceAreAskedAndTheResultIsTheSame) {
    Place scene = fixture(true);
    // Ground from -200 to 200: a light above it, one whose range ends short of it (past the
    // margin for rounding), one just reaching a corner, one far above with a long range.
    scene.lights = {
        lamp({0, 40, 0}, {1, 0.5f, 0.2f}, 3600, 300), lamp({0, 0, 420}, {1, 1, 1}, 3600, 218),
        lamp({210, 5, 210}, {1, 1, 1}, 3600, 20), lamp({0, 2000, 0}, {0.2f, 0.4f, 1}, 4e6f, 5000)};
    const std::vector<Triangle> triangles = triangulate(scene.faces);
    const Model model = courtyardModel(scene, triangles);
    const LightGrid grid(model.lights, model.metresPerUnit);
    const Box ground{{-200, 0, -200}, {200, 0, 200}};
    EXPECT_EQ(lightsReaching(model, grid, ground, 0.5f), (std::vector<int>{0, 2, 3}));
    RayScene rays(model.triangles);
    const BakeSettings settings = settingsOf(4);
    std::vector<int> reaching = lightsReaching(model, grid, ground, settings.normalOffset);
    for (Vec3 p : {Vec3{-30, 0, 0}, Vec3{40, 0, 0}, Vec3{199, 0, 199}, Vec3{-199, 0, 199},
                   Vec3{0, 0, 199}}) {
        Vec3 all = lightAt(model, rays, p, sAxis, tAxis, up, 3, settings);
        Vec3 some = lightAt(model, rays, p, sAxis, tAxis, up, 3, settings, reaching);
        EXPECT_EQ(std::memcmp(&all, &some, sizeof(Vec3)), 0) << p.x << "," << p.z;
    }
}

TEST(Lighting, TheLightGridOffersEveryLightThatReachesABoxAndFewOthers) {
    // Rows of lamps of two ranges, as the courtyard's copies have, one of endless range and a
    // sun whose range spans them all.
    std::vector<MeshLight> lights;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const float range = (i + j) % 2 ? 330.0f : 200.0f;
            lights.push_back(lamp({i * 1600.0f + 240, 100, j * 1600.0f}, {1, 1, 1}, 9000, range));
        }
    MeshLight endless;
    endless.position = {5000, 50, 5000};
    lights.push_back(endless);
    lights.push_back(lamp({-2600, 2400, -1500}, {1, 1, 1}, 1e9f, 200000));
    const float metresPerUnit = 1 / viewerUnitsPerMetre;
    const LightGrid grid(lights, metresPerUnit);

    // Every light that reaches the box is offered, once and in order; returns how many reach.
    auto check = [&](Vec3 lo, Vec3 hi, const std::string& name, std::vector<int>& offered) {
        offered.clear();
        grid.candidates(lo, hi, offered);
        EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end())) << name;
        EXPECT_EQ(std::adjacent_find(offered.begin(), offered.end()), offered.end()) << name;
        std::size_t reaching = 0;
        for (std::size_t k = 0; k < lights.size(); ++k) {
            Vec3 p = lights[k].position, d{};
            d.x = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
            d.y = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
            d.z = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
            if (length(d) * metresPerUnit >= lights[k].falloff.range)
                continue;
            ++reaching;
            EXPECT_TRUE(std::binary_search(offered.begin(), offered.end(), static_cast<int>(k)))
                << name << ": light " << k;
        }
        return reaching;
    };
    const struct {
        const char* name;
        Vec3 lo, hi;
    } boxes[] = {
        {"a wall beside one lamp", {200, 0, -50}, {260, 110, 50}},
        {"a face between four lamps", {700, 0, 700}, {900, 10, 900}},
        {"a long bank along a row", {-60, 0, -800}, {0, 50, 31200}},
        {"a box far outside every lamp's reach", {-90000, 0, -90000}, {-89000, 10, -89000}},
    };
    std::vector<int> offered;
    for (const auto& box : boxes) {
        const std::size_t reaching = check(box.lo, box.hi, box.name, offered);
        // The two that reach everywhere, and no more than a few cells' lamps besides.
        EXPECT_GE(reaching, 2u) << box.name;
        EXPECT_LE(offered.size(), reaching + 24) << box.name;
    }
    EXPECT_EQ(check({-1000, -10, -1000}, {33000, 3000, 33000}, "the whole place", offered),
              lights.size());
    // Points just inside each lamp's reach, all round it: across the edges of whatever cells
    // the grid has.
    for (std::size_t k = 0; k + 2 < lights.size(); ++k)
        for (int turn = 0; turn < 8; ++turn) {
            const float angle = turn * 0.785398f,
                        reach = 0.99f * lights[k].falloff.range / metresPerUnit;
            const Vec3 q = lights[k].position + Vec3{std::cos(angle), 0, std::sin(angle)} * reach;
            check(q, q, "beside light " + std::to_string(k), offered);
        }
}

TEST(Falloff, OneRuleForTheCourtyardsLampsAndTheFilesLights) {
    const struct {
        const char* name;
        Falloff falloff;
        float distance, share;
    } cases[] = {
        {"inverse square near the lamp", inverseSquare(3600, 300), 10, 36 * 0.9999999f},
        {"inverse square faded towards its range", inverseSquare(3600, 300), 150, 0.16f * 0.8789f},
        {"at the range", inverseSquare(3600, 300), 300, 0},
        {"beyond it", inverseSquare(3600, 300), 400, 0},
        {"a file's terms", {1, 0, 0.5f}, 2, 1.0f / 3},
        {"a file's linear term", {0, 2, 0}, 4, 1.0f / 8},
        {"no terms at all", {0, 0, 0}, 3, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(falloffAt(c.falloff, c.distance), c.share, 1e-3f * c.share + 1e-6f) << c.name;
}
