// Lightmap charts of imported meshes: no lumel shared, one lumel size, inside the atlas, padded.
#include "tests/tools/bake/mesh_shapes.h"
#include "tools/bake/charts/chart_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Flat = std::array<Vec2, 3>;

// Lumel coordinates of a triangle's corners.
Flat inLumels(const MeshCharts& charts, std::size_t t) {
    // Stored coordinates are fractions of the atlas, so scaling by its width and height puts whole
    // numbers on lumel edges: 0.5 in an atlas 256 lumels wide becomes 128.
    Flat f;
    for (int k = 0; k < 3; ++k)
        f[k] = {charts.uv[t][k].s * charts.width, charts.uv[t][k].t * charts.height};
    return f;
}

// Separating axes of two convex polygons; touching along an edge or corner, or overlapping by
// less than the rounding of stored coordinates, is no overlap.
bool convexOverlap(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    constexpr double eps = 1e-3;
    // If a line parts two convex polygons, one parallel to an edge of either does too, so trying
    // the edges of both is enough.
    for (const auto* poly : {&a, &b})
        for (std::size_t k = 0; k < poly->size(); ++k) {
            Vec2 p = (*poly)[k], q = (*poly)[(k + 1) % poly->size()];
            // (as, at) is the edge turned by a quarter: an edge along (4, 0) gives (0, -4).
            // Dividing by its length below makes each projection a distance in lumels, so eps
            // means the same for short and long edges.
            double as = static_cast<double>(q.t) - p.t, at = static_cast<double>(p.s) - q.s;
            double len = std::hypot(as, at);
            // Two corners in the same place give no direction, and dividing by their distance
            // would spoil the projections.
            if (len < 1e-12)
                continue;
            double alo = 1e300, ahi = -1e300, blo = 1e300, bhi = -1e300;
            for (Vec2 v : a) {
                double d = (v.s * as + v.t * at) / len;
                alo = std::min(alo, d);
                ahi = std::max(ahi, d);
            }
            for (Vec2 v : b) {
                double d = (v.s * as + v.t * at) / len;
                blo = std::min(blo, d);
                bhi = std::max(bhi, d);
            }
            // One separating axis settles it. Spans of 0 to 1 and 0.9995 to 2 count as apart,
            // since 1 <= 0.9995 + 0.001.
            if (ahi <= blo + eps || bhi <= alo + eps)
                return false;
        }
    return true;
}

// Twice the signed area: the corners (0, 0), (4, 0), (0, 3) give 12, and the reverse order -12.
// Callers that don't care about winding take the absolute value.
float area2(const Flat& f) {
    return (f[1].s - f[0].s) * (f[2].t - f[0].t) - (f[1].t - f[0].t) * (f[2].s - f[0].s);
}

// Every guarantee of the layout, checked lumel by lumel.
void expectSoundLayout(const std::vector<MeshTriangle>& mesh, const MeshCharts& charts) {
    // The sizes are asserted, not just expected, because the loops below index both arrays by
    // triangle. A failed assertion leaves only this helper; the calling test carries on with its
    // own checks.
    ASSERT_EQ(charts.uv.size(), mesh.size());
    ASSERT_EQ(charts.chart.size(), mesh.size());
    ASSERT_GT(charts.lumelSize, 0);
    // This bound is fixed and doesn't follow the options, so a test that asks for a smaller atlas
    // has to check that size itself.
    ASSERT_LE(charts.width, 8192);
    ASSERT_LE(charts.height, 8192);
    EXPECT_GT(charts.fill, 0);
    EXPECT_LE(charts.fill, 1);
    // Lumels each triangle touches (lumel index, triangle), and which chart owns each lumel.
    std::vector<std::pair<long long, int>> touched;
    for (std::size_t t = 0; t < mesh.size(); ++t) {
        const Flat f = inLumels(charts, t);
        // The chart number indexes rects and later names the owner of a lumel, so its range is
        // checked before any use.
        ASSERT_GE(charts.chart[t], 0);
        ASSERT_LT(charts.chart[t], charts.chartCount);
        const ChartRect& rect = charts.rects[charts.chart[t]];
        ASSERT_GE(rect.padding, 1);
        // The area within the padding is convex, so when three corners lie in it the whole
        // triangle does.
        for (Vec2 p : f) {
            ASSERT_GE(p.s, rect.x + rect.padding) << "triangle " << t;
            ASSERT_GE(p.t, rect.y + rect.padding) << "triangle " << t;
            ASSERT_LE(p.s, rect.x + rect.w - rect.padding) << "triangle " << t;
            ASSERT_LE(p.t, rect.y + rect.h - rect.padding) << "triangle " << t;
        }
        // One lumel size everywhere: flattening never stretches, and shrinks by at most half.
        const float l = charts.lumelSize;
        for (int k = 0; k < 3; ++k) {
            float world = length(mesh[t].p[(k + 1) % 3] - mesh[t].p[k]) / l;
            float flat = std::hypot(f[(k + 1) % 3].s - f[k].s, f[(k + 1) % 3].t - f[k].t);
            EXPECT_LE(flat, world * 1.001f + 1e-3f) << "triangle " << t;
        }
        // The cross product's length is twice the area, as in area2, so the two compare directly.
        // Legs of 4 and 3 units at lumel size 2 give 12 / 4 = 3, and the flat triangle must keep
        // at least 1.47 of that; 0.49 rather than 0.5 leaves room for rounding.
        float worldArea = length(cross(mesh[t].p[2] - mesh[t].p[0], mesh[t].p[1] - mesh[t].p[0]));
        EXPECT_GE(std::fabs(area2(f)), 0.49f * worldArea / (l * l)) << "triangle " << t;

        float ls = std::min({f[0].s, f[1].s, f[2].s}), hs = std::max({f[0].s, f[1].s, f[2].s});
        float lt = std::min({f[0].t, f[1].t, f[2].t}), ht = std::max({f[0].t, f[1].t, f[2].t});
        std::vector<Vec2> tri(f.begin(), f.end());
        // The box may take in a row or column that the triangle only touches: one reaching from
        // 2.3 to exactly 5 also tries row 5, which convexOverlap then turns down.
        for (int j = static_cast<int>(std::floor(lt)); j <= static_cast<int>(ht); ++j)
            for (int i = static_cast<int>(std::floor(ls)); i <= static_cast<int>(hs); ++i) {
                std::vector<Vec2> square = {{float(i), float(j)},
                                            {float(i + 1), float(j)},
                                            {float(i + 1), float(j + 1)},
                                            {float(i), float(j + 1)}};
                // Covering part of a lumel is enough, even without its centre, so slivers along
                // chart borders count as well.
                if (convexOverlap(tri, square))
                    touched.push_back(
                        {static_cast<long long>(j) * charts.width + i, static_cast<int>(t)});
            }
    }
    // Sorting brings the entries of one lumel together, so each run from a to b below holds all
    // the triangles that touch it.
    std::sort(touched.begin(), touched.end());
    // -1 marks a lumel that no triangle touches, padding included.
    std::vector<int> owner(static_cast<std::size_t>(charts.width) * charts.height, -1);
    for (std::size_t a = 0; a < touched.size();) {
        std::size_t b = a;
        while (b < touched.size() && touched[b].first == touched[a].first)
            ++b;
        const long long lumel = touched[a].first;
        const int c = charts.chart[touched[a].second];
        owner[lumel] = c;
        for (std::size_t i = a; i < b; ++i) {
            ASSERT_EQ(charts.chart[touched[i].second], c)
                << "lumel " << lumel % charts.width << "," << lumel / charts.width
                << " shared by charts";
            const Flat fa = inLumels(charts, touched[i].second);
            // Triangles that overlap have a lumel in common, so comparing pairs within each run
            // finds them without trying every pair in the mesh. Neighbours that share an edge
            // pass, as touching is no overlap.
            for (std::size_t j = i + 1; j < b; ++j) {
                const Flat fb = inLumels(charts, touched[j].second);
                ASSERT_FALSE(convexOverlap({fa.begin(), fa.end()}, {fb.begin(), fb.end()}))
                    << "triangles " << touched[i].second << " and " << touched[j].second
                    << " overlap";
            }
        }
        a = b;
    }
    // Padding: the rings that dilation fills around two charts never meet (the other's
    // padding is at least one lumel).
    for (std::size_t a = 0; a < touched.size(); ++a) {
        // A lumel touched by several triangles has one owner, so its surroundings need only one
        // look.
        if (a > 0 && touched[a].first == touched[a - 1].first)
            continue;
        const int x = static_cast<int>(touched[a].first % charts.width);
        const int y = static_cast<int>(touched[a].first / charts.width);
        const int c = owner[touched[a].first];
        // With a padding of 2 the reach is 3, so another chart's nearest lumel is at least 4 away.
        // The three lumels between hold this chart's ring of two and one of the other's.
        const int reach = charts.rects[c].padding + 1;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int nx = x + dx, ny = y + dy;
                // Without this test a step past the left or right edge would land in the
                // neighbouring row of owner.
                if (nx < 0 || ny < 0 || nx >= charts.width || ny >= charts.height)
                    continue;
                const int other = owner[static_cast<std::size_t>(ny) * charts.width + nx];
                ASSERT_TRUE(other < 0 || other == c)
                    << "charts " << c << " and " << other << " closer than the padding";
            }
    }
}

int charts(const MeshCharts& c) {
    return c.chartCount;
}

} // namespace

// Each mesh goes through layoutCharts and then the full check. The chart counts guard against the
// opposite fault, a layout that is sound but cut into far too many pieces.
TEST(ChartLayout, MeshesOfSeveralKindsKeepEveryGuarantee) {
    struct Case {
        std::string name;
        std::vector<MeshTriangle> mesh;
        // Both bounds are inclusive. A lumelSize of 0 leaves the choice to layoutCharts, and only
        // a positive one is compared with the result.
        int minCharts, maxCharts;
        float lumelSize;
    };
    std::vector<MeshTriangle> box, twoBoxes;
    addBox(box, {0, 0, 0}, {40, 30, 20});
    addBox(twoBoxes, {0, 0, 0}, {10, 10, 10});
    addBox(twoBoxes, {20, 0, 0}, {30, 50, 10});
    std::vector<MeshTriangle> twoSided = grid(4, 50);
    // Swapping corners 1 and 2 reverses the winding, and the normals are swapped and negated to
    // match. Both sides lie in the same place, so they need a chart each.
    for (const MeshTriangle& t : grid(4, 50)) // the back side, corner for corner
        twoSided.push_back({{t.p[0], t.p[2], t.p[1]}, {-t.n[0], -t.n[2], -t.n[1]}, {}, 0});
    const std::vector<Case> cases = {
        {"box", box, 6, 6, 1},
        {"two boxes", twoBoxes, 12, 12, 0},
        {"sphere", sphere({0, 0, 0}, 30, 3), 6, 60, 0},
        {"dense noisy surface", grid(120, 400, 0.35f), 1, 600, 0},
        {"rough organic surface", grid(60, 200, 1.2f), 2, 7200 / 5, 0},
        {"long thin strip", strip(3000, 2, 300), 2, 40, 0},
        {"flat floor", grid(100, 500), 1, 1, 0},
        {"two-sided plane", twoSided, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartOptions options;
        options.lumelSize = c.lumelSize;
        MeshCharts layout = layoutCharts(c.mesh, options);
        expectSoundLayout(c.mesh, layout);
        EXPECT_GE(charts(layout), c.minCharts);
        EXPECT_LE(charts(layout), c.maxCharts);
        if (c.lumelSize > 0) {
            EXPECT_EQ(layout.lumelSize, c.lumelSize);
        }
        // Printed for the reader only; nothing here is checked.
        std::printf("%s: %zu triangles, %d charts, %d x %d, lumel %g, fill %.2f\n", c.name.c_str(),
                    c.mesh.size(), layout.chartCount, layout.width, layout.height, layout.lumelSize,
                    layout.fill);
    }
}

TEST(ChartLayout, FoldedSurfaceIsSplitWhereItOverlaps) {
    // A spiral ramp of one and a quarter turns: its facing hardly changes, but flattened along
    // one normal its second turn would cover the first.
    std::vector<MeshTriangle> ramp;
    const int steps = 100;
    auto at = [](int i, float r) {
        // At i = steps the angle is 2.5 pi, or 450 degrees, so the last quarter turn lies above
        // the first, about 19 units higher.
        float a = i * 2.5f * 3.14159265f / steps;
        return Vec3{r * std::cos(a), 3 * a, r * std::sin(a)};
    };
    for (int i = 0; i < steps; ++i)
        addQuad(ramp, at(i, 20), at(i, 40), at(i + 1, 40), at(i + 1, 20));
    MeshCharts layout = layoutCharts(ramp, {});
    expectSoundLayout(ramp, layout);
    // One chart would have to overlap itself; more than four would mean cutting well beyond what
    // the fold needs.
    EXPECT_GE(layout.chartCount, 2);
    EXPECT_LE(layout.chartCount, 4);
}

TEST(ChartLayout, CopiesOfOneTriangleEachGetAChartOfTheirOwn) {
    // Every copy overlaps every other, so each chart takes one triangle: charted by passes over
    // all that is left, 300,000 copies took minutes; now the copies past a bound are charted
    // one by one.
    std::vector<MeshTriangle> copies;
    addQuad(copies, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0});
    // Only the first triangle of the quad is kept, so that all copies are the same one.
    copies.resize(1);
    copies.resize(300'000, copies[0]);
    MeshCharts layout = layoutCharts(copies, {});
    EXPECT_EQ(layout.chartCount, 300'000);
    EXPECT_GT(layout.width, 0);
}

TEST(ChartLayout, ManySmallChartsKeepMostOfTheirLumelsForLight) {
    // Separate squares of 1.5 lumels a side: two lumels across each, which the full padding
    // would make a tenth of their rectangles'.
    std::vector<MeshTriangle> tiles;
    for (int k = 0; k < 2000; ++k) {
        // Rows of 50 squares, 4 units apart: number 51 starts at (4, 4). The gaps of 2.5 units
        // keep squares from sharing an edge and joining into one chart.
        const float x = 4.0f * (k % 50), z = 4.0f * (k / 50);
        addQuad(tiles, {x, 0, z}, {x, 0, z + 1.5f}, {x + 1.5f, 0, z + 1.5f}, {x + 1.5f, 0, z});
    }
    ChartOptions options;
    options.lumelSize = 1;
    const MeshCharts layout = layoutCharts(tiles, options);
    expectSoundLayout(tiles, layout);
    ASSERT_EQ(layout.chartCount, 2000);
    double own = 0, padded = 0;
    for (const ChartRect& r : layout.rects) {
        // Two lumels across with a padding of 1 make 4 of 16, exactly the quarter asked for below;
        // a padding of 2 would leave 4 of 36.
        own += static_cast<double>(r.w - 2 * r.padding) * (r.h - 2 * r.padding);
        padded += static_cast<double>(r.w) * r.h;
    }
    EXPECT_GE(own / padded, 0.25) << "the padding takes no more than three in four";
}

TEST(ChartLayout, AutomaticLumelSizeFitsAndExplicitOneIsKept) {
    const std::vector<MeshTriangle> floor = grid(10, 20000); // 20000 x 20000 units
    ChartOptions small;
    small.maxAtlasSize = 256;
    MeshCharts layout = layoutCharts(floor, small);
    expectSoundLayout(floor, layout);
    EXPECT_LE(layout.width, 256);
    // 20000 units over 256 lumels need at least 78.125 units each. The upper bound of 100 still
    // uses 200 of the 256, which leaves 56 for padding and for the step between sizes.
    EXPECT_GE(layout.lumelSize, 20000.0f / 256);
    EXPECT_LE(layout.lumelSize, 20000.0f / 200);
}

TEST(ChartLayout, InputThatCannotFitIsRefusedWithAReason) {
    struct Case {
        std::string name;
        std::vector<MeshTriangle> mesh;
        ChartOptions options;
        std::string reason;
    };
    // Triangles each facing its own way, one chart apiece: too many for a tiny atlas at any size.
    std::vector<MeshTriangle> scattered;
    // Six sides on each of 2000 boxes make 12,000 charts, while 64 x 64 has only 4096 lumels, so
    // no coarser size can help.
    for (int i = 0; i < 2000; ++i)
        addBox(scattered, {i * 10.0f, 0, 0}, {i * 10.0f + 1, 1, 1});
    ChartOptions fine;
    // 1000 units at 0.01 are 100,000 lumels across, and a size given explicitly is not made
    // coarser to fit.
    fine.lumelSize = 0.01f;
    ChartOptions tiny;
    tiny.maxAtlasSize = 64;
    const std::vector<Case> cases = {
        {"lumels too fine", grid(4, 1000), fine,
         "do not fit 8192 x 8192 lumels at lumel size 0.01"},
        {"too many charts", scattered, tiny, "do not fit 64 x 64 lumels at any lumel size"},
        {"nothing", {}, {}, "no triangles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            layoutCharts(c.mesh, c.options);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << "laid out";
        } catch (const std::runtime_error& e) {
            // Matching a part of the message leaves the wording around it free to change.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}
