// Smoothing the indirect light: noise goes, corners stay dim, light stays on its side of a wall.
#include "tests/tools/bake/mesh_shapes.h"
#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/light/indirect_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr float lumel = 0.05f;

// Lumel samples of some surfaces, with a light and a reach per sample.
struct Field {
    std::vector<MeshTriangle> triangles;
    MeshCharts charts;
    LumelSamples samples;
    std::vector<Vec3> positions, normals, light;
    std::vector<float> reach;

    Field(std::vector<MeshTriangle> t, const std::function<float(Vec3)>& lightAt,
          const std::function<float(Vec3)>& reachAt)
        : triangles(std::move(t)) {
        ChartOptions layout;
        layout.lumelSize = lumel;
        charts = layoutCharts(triangles, layout);
        samples = sampleLumels(charts, BakeContext(1));
        for (const LumelSample& s : samples.samples) {
            const MeshTriangle& tri = triangles[s.triangle];
            const Vec3 p = tri.p[0] + (tri.p[1] - tri.p[0]) * s.b1 + (tri.p[2] - tri.p[0]) * s.b2;
            positions.push_back(p);
            normals.push_back(normalize(frontNormal(tri)));
            const float v = lightAt(p);
            light.push_back({v, v, v});
            reach.push_back(reachAt(p));
        }
    }

    // The light with noise of up to `share` of it, the same on every run.
    std::vector<Vec3> noisy(float share) const {
        std::vector<Vec3> out(light.size());
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < light.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            const float u = static_cast<float>(state >> 8) / (1 << 24) * 2 - 1;
            out[i] = light[i] * (1 + share * u);
        }
        return out;
    }

    std::vector<Vec3> filtered(const std::vector<Vec3>& values, int threads = 4) const {
        const IndirectFilter filter(positions, normals, samples, charts, BakeContext(threads));
        std::vector<Vec3> out;
        filter.apply(values, reach, out, BakeContext(threads));
        return out;
    }

    // The mean over the samples that `where` picks.
    static float meanOf(const Field& f, const std::vector<Vec3>& values,
                        const std::function<bool(Vec3, Vec3)>& where) {
        double sum = 0;
        int n = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (where(f.positions[i], f.normals[i])) {
                sum += values[i].x;
                ++n;
            }
        return n ? static_cast<float>(sum / n) : std::numeric_limits<float>::quiet_NaN();
    }
};

bool facesUp(Vec3 n) {
    return n.y > 0.9f;
}

constexpr float openAround = std::numeric_limits<float>::infinity();

} // namespace

TEST(IndirectFilter, NoiseGoesAlsoInPatchesWiderThanAFewLumels) {
    std::vector<MeshTriangle> floor;
    addRect(floor, {0, 0, 0}, {3, 0, 0}, {0, 0, 3}, {0, 1, 0});
    const Field f(
        floor, [](Vec3) { return 0.5f; }, [](Vec3) { return openAround; });
    const std::vector<Vec3> in = f.noisy(0.8f), out = f.filtered(in);
    // Noise of 0.23 (root mean square); a filter five lumels wide leaves about 0.035 of it,
    // in blotches of its width.
    double squares = 0;
    for (const Vec3& v : out)
        squares += (v.x - 0.5) * (v.x - 0.5);
    EXPECT_LT(std::sqrt(squares / out.size()), 0.025);
    const auto all = [](Vec3, Vec3) { return true; };
    EXPECT_NEAR(Field::meanOf(f, out, all), Field::meanOf(f, in, all), 0.002f);
}

TEST(IndirectFilter, ACornersDimLightStaysInTheCorner) {
    // A floor against a wall at x = 0: the light falls towards the wall, as the sky does
    // there, and a sample's surroundings lie nearer the nearer it is.
    std::vector<MeshTriangle> t;
    addRect(t, {0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 1, 0});
    addRect(t, {0, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 0, 0});
    const auto lightAt = [](Vec3 p) {
        const float d = p.y > 0.001f ? p.y : p.x; // from the corner, on the wall or the floor
        return 1 - 0.6f * std::exp(-d / 0.15f);
    };
    const Field f(t, lightAt, [](Vec3 p) { return 2 * std::max(p.x, p.y) + lumel; });
    const std::vector<Vec3> out = f.filtered(f.noisy(0.3f));
    const auto nearCorner = [](Vec3 p, Vec3 n) { return facesUp(n) && p.x < 2 * lumel; };
    const float truth = Field::meanOf(f, f.light, nearCorner);
    // Smoothed over the floor by distance and direction alone, it comes out 0.75.
    EXPECT_LT(Field::meanOf(f, out, nearCorner), 1.25f * truth)
        << "the corner brightened by the light further out";
}

TEST(IndirectFilter, BrightGroundOutsideAWallStaysOutside) {
    // The floor inside and the ground outside lie in one plane, four lumels apart under a
    // wall; the ground is ten times as bright.
    std::vector<MeshTriangle> t;
    addRect(t, {0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 1, 0});
    addRect(t, {-2.2f, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 1, 0});
    const Field f(
        t, [](Vec3 p) { return p.x < -0.1f ? 1.0f : 0.1f; }, [](Vec3) { return 0.2f; });
    const std::vector<Vec3> out = f.filtered(f.noisy(0.2f));
    EXPECT_LT(Field::meanOf(f, out, [](Vec3 p, Vec3) { return p.x >= 0 && p.x < 3 * lumel; }),
              0.11f);
    EXPECT_GT(Field::meanOf(f, out, [](Vec3 p, Vec3) { return p.x < -0.2f && p.x > -0.35f; }),
              0.95f);
}

TEST(IndirectFilter, TheSameValuesOnAnyThreadCount) {
    std::vector<MeshTriangle> t;
    addBox(t, {0, 0, 0}, {1, 1, 1});
    const Field f(
        t, [](Vec3 p) { return 0.2f + p.y; }, [](Vec3 p) { return 0.1f + p.x; });
    const std::vector<Vec3> values = f.noisy(0.5f);
    const std::vector<Vec3> one = f.filtered(values, 1), many = f.filtered(values, 7);
    ASSERT_EQ(one.size(), many.size());
    for (std::size_t i = 0; i < one.size(); ++i)
        ASSERT_TRUE(one[i].x == many[i].x && one[i].y == many[i].y && one[i].z == many[i].z)
            << "sample " << i;
}
