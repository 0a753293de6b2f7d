// Stitching the borders of an imported model's charts: shared among threads in runs of points
// and groups of lumels, which must not change a bit of the result.
#include "tests/tools/bake/mesh_shapes.h"
#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/light/hemisphere.h"
#include "tools/bake/light/seam_stitch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Light that differs from lumel to lumel, so that every seam has something to even out.
LightmapTexels speckled(const MeshCharts& charts) {
    LightmapTexels texels;
    texels.width = charts.width;
    texels.height = charts.height;
    const std::size_t lumels = static_cast<std::size_t>(charts.width) * charts.height;
    texels.light.resize(lumels);
    texels.state.assign(lumels, lumelBaked);
    for (std::size_t k = 0; k < lumels; ++k) {
        const auto h = static_cast<std::uint32_t>(k);
        texels.light[k] = {unitFloat(mix(h)), unitFloat(mix(h ^ 0x1234567U)),
                           unitFloat(mix(h ^ 0x7654321U))};
    }
    return texels;
}

bool sameLight(const LightmapTexels& a, const LightmapTexels& b) {
    for (std::size_t k = 0; k < a.light.size(); ++k)
        if (a.light[k].x != b.light[k].x || a.light[k].y != b.light[k].y ||
            a.light[k].z != b.light[k].z)
            return false;
    return true;
}

} // namespace

TEST(SeamStitch, SameLightOnAnyThreadCountAndNoneOutsideTheCharts) {
    // Many charts with long borders: tens of thousands of points along them, enough for
    // several runs and groups.
    const std::vector<MeshTriangle> ball = sphere({0, 0, 0}, 100, 3);
    ChartOptions layout;
    layout.lumelSize = 0.5f;
    const MeshCharts charts = layoutCharts(ball, layout, BakeContext(4));
    ASSERT_GT(charts.chartCount, 5);
    const LightmapTexels before = speckled(charts);

    LightmapTexels one = before;
    stitchSeams(one, ball, charts, BakeContext(1));
    EXPECT_FALSE(sameLight(one, before)) << "the seams were stitched";
    for (int threads : {3, 8}) {
        LightmapTexels many = before;
        stitchSeams(many, ball, charts, BakeContext(threads));
        EXPECT_TRUE(sameLight(many, one)) << threads << " threads";
    }

    std::vector<bool> inChart(before.light.size(), false);
    for (const ChartRect& r : charts.rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                inChart[static_cast<std::size_t>(y) * charts.width + x] = true;
    std::size_t moved = 0;
    for (std::size_t k = 0; k < before.light.size(); ++k)
        moved += !inChart[k] &&
                 (one.light[k].x != before.light[k].x || one.light[k].y != before.light[k].y ||
                  one.light[k].z != before.light[k].z);
    EXPECT_EQ(moved, 0u) << "lumels outside every chart keep their light";
}
