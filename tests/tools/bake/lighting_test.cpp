// The standard scene's light: shadows behind walls, inverse-square falloff with a range, sky
// light, and only the lamps that reach a face asked.
#include "tools/bake/charts/model_charts.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/model/light_grid.h"
#include "tools/bake/sources/courtyard/bake_scene.h"
#include "tools/bake/sources/courtyard/courtyard_model.h"
#include "tools/bake/sources/courtyard/triangles.h"
#include "tools/bake/sources/courtyard/walls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

const Vec3 sAxis{0, 0, 1}, tAxis{1, 0, 0}; // the ground's frame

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

// A place baked as the standard scene is.
struct Lit {
    AtlasLayout atlas;
    LightmapTexels texels;

    // The ground's lumel at (x, 0, z): its light, and where its centre lies.
    struct Lumel {
        Vec3 light, centre;
    };
    Lumel ground(float x, float z) const {
        const Vec2 a = atlasCoord(atlas, 0, {z + 200, x + 200});
        const int i = static_cast<int>(a.s * atlas.width), j = static_cast<int>(a.t * atlas.height);
        EXPECT_EQ(texels.state[static_cast<std::size_t>(j) * texels.width + i], lumelBaked);
        // The chart's map is affine: back from the lumel's centre to the ground.
        const Vec2 o = atlasCoord(atlas, 0, {0, 0}), ds = atlasCoord(atlas, 0, {1, 0}),
                   dt = atlasCoord(atlas, 0, {0, 1});
        const float s = ((i + 0.5f) / atlas.width - o.s) / (ds.s - o.s),
                    t = ((j + 0.5f) / atlas.height - o.t) / (dt.t - o.t);
        return {texels.light[static_cast<std::size_t>(j) * texels.width + i],
                {t - 200, 0, s - 200}};
    }
};

Lit bake(const Place& place, int skyRays = 1, Sky sky = black, int bounces = 0) {
    const Model model = courtyardModel(place, triangulate(place.faces));
    Lit lit;
    lit.atlas = packCharts(model.charts.extent);
    BakeOptions options;
    options.skyRays = skyRays;
    options.bounces = bounces;
    LightOptions light = courtyardLight(options);
    light.sky = sky;
    if (bounces == 0)
        light.blockedSky = sky.ground;
    lit.texels = bakeLightmap(model, suppliedCharts(model, lit.atlas), light);
    return lit;
}

float lightOnGround(const Place& place, Vec3 p, int skyRays = 1, Sky sky = black) {
    return bake(place, skyRays, sky).ground(p.x, p.z).light.x;
}

} // namespace

TEST(Lighting, AWallBetweenLightAndLumelLeavesTheFarSideInShadow) {
    const Lit open = bake(fixture(false)), walled = bake(fixture(true));
    auto light = [](const Lit& lit, float x, float z) { return lit.ground(x, z).light.x; };
    const float litFar = light(open, 40, 0);
    EXPECT_GT(litFar, 0.1f);
    EXPECT_LT(light(walled, 40, 0), 0.1f * litFar);
    // The light's own side of the wall keeps its light, and past the wall's end the light
    // comes round again (the two bakes' lumels lie a little apart).
    for (const auto& [x, z] : {std::pair{-30.0f, 0.0f}, std::pair{40.0f, 190.0f}})
        EXPECT_NEAR(light(walled, x, z), light(open, x, z), 0.03f * light(open, x, z)) << x;
}

TEST(Lighting, FallsOffWithDistanceAndEndsAtTheRange) {
    Place place = fixture(false);
    place.lights[0] = lamp({0, 10, 0}, {1, 1, 1}, 3600, 150);
    const Lit lit = bake(place);
    float previous = 1e30f;
    for (float x : {0.0f, 10.0f, 20.0f, 40.0f, 80.0f, 120.0f}) {
        const float v = lit.ground(x, 0).light.x;
        EXPECT_LT(v, previous) << x;
        previous = v;
    }
    // Below the lamp: intensity / distance^2 at the lumel's centre (which sits a little above
    // the ground, hence the margin).
    const Lit::Lumel below = lit.ground(0, 0);
    const float d2 = 100 + below.centre.x * below.centre.x + below.centre.z * below.centre.z;
    EXPECT_NEAR(below.light.x, 3600 / d2, 0.02f * 3600 / d2);
    EXPECT_EQ(lit.ground(152, 0).light.x, 0);
    EXPECT_EQ(lit.ground(160, 0).light.x, 0);
}

TEST(Lighting, LightFromBehindTheSurfaceDoesNotCount) {
    Place place = fixture(false);
    place.lights[0].position = {0, -20, 0};
    EXPECT_EQ(lightOnGround(place, {0, 0, 0}), 0);
}

TEST(Lighting, SkyLightIsDimmedNextToAWallButNeverBlack) {
    Place open = fixture(false), walled = fixture(true);
    for (Place* s : {&open, &walled})
        s->lights.clear();
    const Sky sky{{1, 1, 1}, {0.1f, 0.1f, 0.1f}};
    const float free = lightOnGround(open, {20, 0, 0}, 64, sky);
    const float corner = lightOnGround(walled, {6, 0, 0}, 64, sky);
    EXPECT_GT(free, 0.5f);
    EXPECT_LT(corner, 0.8f * free);
    EXPECT_GT(corner, 0.1f);
}

TEST(Lighting, BouncesThrowTheLitWallsLightOnTheGroundBeforeIt) {
    // Before the wall the ground gets the lamp's light again from the wall's lit face; behind
    // it, all that its rays meet is the wall's unlit back: nothing, bounces or not.
    const Place walled = fixture(true);
    const Lit direct = bake(walled, 32), bounced = bake(walled, 32, black, 1);
    const float before = direct.ground(-10, 0).light.x;
    EXPECT_GT(bounced.ground(-10, 0).light.x, 1.02f * before);
    EXPECT_LT(bounced.ground(-10, 0).light.x, 2 * before);
    EXPECT_EQ(direct.ground(40, 0).light.x, 0);
    EXPECT_EQ(bounced.ground(40, 0).light.x, 0);
}

TEST(Lighting, OnlyLightsThatCanReachAFaceAreAskedAndTheResultIsTheSame) {
    Place place = fixture(true);
    // Ground from -200 to 200: a light above it, one whose range ends short of it (past the
    // margin for rounding), one just reaching a corner, one far above with a long range.
    place.lights = {
        lamp({0, 40, 0}, {1, 0.5f, 0.2f}, 3600, 300), lamp({0, 0, 420}, {1, 1, 1}, 3600, 218),
        lamp({210, 5, 210}, {1, 1, 1}, 3600, 20), lamp({0, 2000, 0}, {0.2f, 0.4f, 1}, 4e6f, 5000)};
    const Model model = courtyardModel(place, triangulate(place.faces));
    const LightGrid grid(model.lights, model.metresPerUnit);
    const Box ground{{-200, 0, -200}, {200, 0, 200}};
    EXPECT_EQ(lightsReaching(model, grid, ground, 0.5f), (std::vector<int>{0, 2, 3}));
    // Left out, the light that reaches no face changes no byte; the one reaching a corner does.
    Place without = place;
    without.lights.erase(without.lights.begin() + 1);
    const Lit all = bake(place, 4), some = bake(without, 4);
    ASSERT_EQ(all.texels.light.size(), some.texels.light.size());
    EXPECT_EQ(std::memcmp(all.texels.light.data(), some.texels.light.data(),
                          all.texels.light.size() * sizeof(Vec3)),
              0);
    without.lights.erase(without.lights.begin() + 1);
    EXPECT_NE(bake(without, 4).ground(199, 199).light.x, all.ground(199, 199).light.x);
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
