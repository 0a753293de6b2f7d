// Chart packing, the lumel-size search and dilation: no overlap, inside the atlas, every gutter
// lumel filled.
#include "tools/bake/charts/lumel_search.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/sources/courtyard/place.h"

#include <gtest/gtest.h>

namespace {

// Rectangles are half-open, so charts that only touch do not overlap: with x 0 and w 64 beside x
// 64, the test 64 < 64 fails.
bool overlap(const ChartRect& a, const ChartRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// overlap is symmetric, so each pair is tested once, from i + 1 on.
void expectDisjointInside(const std::vector<ChartRect>& rects, int width, int height) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const ChartRect& r = rects[i];
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, width);
        EXPECT_LE(r.y + r.h, height);
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(overlap(r, rects[j])) << "charts " << i << " and " << j;
    }
}

// Only the sizes matter here; the zero positions are placeholders, and the packed positions come
// back in a separate list.
std::vector<ChartRect> sizes(std::initializer_list<std::pair<int, int>> list) {
    std::vector<ChartRect> out;
    for (auto [w, h] : list)
        out.push_back({0, 0, w, h});
    return out;
}

} // namespace

TEST(Packing, ShelvesNeverOverlapAndStayInside) {
    struct Case {
        std::vector<ChartRect> sizes;
        int width, height;
        bool fits;
    };
    std::vector<ChartRect> many;
    // Widths run from 3 to 43 and heights from 3 to 31: i = 0 gives 3 x 3, i = 1 gives 40 x 27.
    for (int i = 0; i < 300; ++i) // a spread of sizes in a fixed order
        many.push_back({0, 0, 3 + (i * 37) % 41, 3 + (i * 53) % 29});
    // Four 64 x 64 charts fill 128 x 128 exactly, so one more lumel cannot fit, and a width of 129
    // fails however low the chart is. The first nine of the 300 charts already cover 4217 lumels,
    // more than the 4096 of a 64 x 64 atlas.
    const std::vector<Case> cases = {
        {sizes({{64, 64}, {64, 64}, {64, 64}, {64, 64}}), 128, 128, true},
        {sizes({{64, 64}, {64, 64}, {64, 64}, {64, 64}, {1, 1}}), 128, 128, false},
        {sizes({{129, 4}}), 128, 128, false},
        {sizes({{10, 100}, {100, 10}, {50, 50}, {7, 7}, {7, 7}}), 128, 128, true},
        {many, 512, 512, true},
        {many, 64, 64, false},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        std::vector<ChartRect> placed;
        bool fits = packShelves(cases[k].sizes, cases[k].width, cases[k].height, placed);
        EXPECT_EQ(fits, cases[k].fits);
        if (!fits)
            continue;
        // The result keeps the order of the input, so placed[i] belongs to sizes[i], and a chart
        // is neither turned nor resized.
        ASSERT_EQ(placed.size(), cases[k].sizes.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].w, cases[k].sizes[i].w);
            EXPECT_EQ(placed[i].h, cases[k].sizes[i].h);
        }
        expectDisjointInside(placed, cases[k].width, cases[k].height);
    }
}

TEST(Packing, ShelvesTakeTheTallestFirstThenTheWidestThenTheGivenOrder) {
    // Along the first shelf: (10, 8), (25, 5), (20, 5), the two (10, 5) in their order; then
    // the next shelf for what no longer fits across.
    const std::vector<ChartRect> given =
        sizes({{10, 5}, {20, 5}, {10, 8}, {10, 5}, {30, 2}, {25, 5}});
    std::vector<ChartRect> placed;
    ASSERT_TRUE(packShelves(given, 80, 40, placed));
    const int x[] = {55, 35, 0, 65, 0, 10}, y[] = {0, 0, 0, 0, 8, 0};
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_EQ(placed[i].x, x[i]) << i;
        EXPECT_EQ(placed[i].y, y[i]) << i;
    }
}

TEST(Packing, TheScenesChartsFitAPowerOfTwoAtlas) {
    // Scale 1 and 2 fit at the default lumel size; scale 2 in at most 512 x 512 needs coarser ones.
    const struct { int scale, maxSize; } cases[] = {{1, maxAtlasSize}, {2, maxAtlasSize}, {2, 512}};
    for (auto [scale, maxSize] : cases) {
        Place scene = buildPlace(scale);
        AtlasLayout atlas = packCharts(chartExtents(scene.faces), 256, maxSize);
        SCOPED_TRACE(testing::Message() << scale << " in " << maxSize);
        EXPECT_LE(atlas.width, maxSize);
        if (maxSize == maxAtlasSize) {
            EXPECT_EQ(atlas.lumelSize, defaultLumelSize);
        } else {
            // The finest step that fits: one step finer does not.
            EXPECT_GT(atlas.lumelSize, defaultLumelSize);
            AtlasLayout finer;
            std::vector<ChartRect> sizes;
            for (const Face& face : scene.faces) {
                const int s = chartLumels(face.width, atlas.lumelSize - lumelSizeStep),
                          t = chartLumels(face.height, atlas.lumelSize - lumelSizeStep);
                const int pad = tightPadding(std::min(s, t), chartPadding);
                sizes.push_back({0, 0, s + 2 * pad, t + 2 * pad, pad});
            }
            EXPECT_FALSE(packShelves(sizes, maxSize, maxSize, finer.charts));
        }
        EXPECT_EQ(atlas.width & (atlas.width - 1), 0);
        EXPECT_EQ(atlas.height & (atlas.height - 1), 0);
        ASSERT_EQ(atlas.charts.size(), scene.faces.size());
        expectDisjointInside(atlas.charts, atlas.width, atlas.height);
        for (std::size_t f = 0; f < scene.faces.size(); ++f) {
            // Every point of the face maps inside its chart, off the gutter.
            const Face& face = scene.faces[f];
            const ChartRect& r = atlas.charts[f];
            for (Vec2 corner : {Vec2{0, 0}, Vec2{face.width, face.height}}) {
                Vec2 a = atlasCoord(atlas, static_cast<int>(f), corner);
                float x = a.s * atlas.width, y = a.t * atlas.height;
                EXPECT_GE(x, r.x + r.padding + 0.5f - 1e-3f);
                EXPECT_LE(x, r.x + r.w - r.padding - 0.5f + 1e-3f);
                EXPECT_GE(y, r.y + r.padding + 0.5f - 1e-3f);
                EXPECT_LE(y, r.y + r.h - r.padding - 0.5f + 1e-3f);
            }
        }
    }
}

TEST(Packing, ManySmallChartsKeepTheLumelSizeWithTightPadding) {
    // Faces of 2 x 2 lumels: with the full padding round each, 2000 of them take twice a
    // 256 x 256 atlas; with one lumel each, a quarter of it.
    std::vector<Face> faces;
    for (int k = 0; k < 2000; ++k) {
        Face face = planeFace({0, 0, float(k)}, {1, 0, 0}, {0, 1, 0}, wallTexture);
        addRect(face, 0, 0, 3, 3);
        finishFace(face);
        faces.push_back(face);
    }
    const AtlasLayout atlas = packCharts(chartExtents(faces), 256, 256);
    EXPECT_EQ(atlas.lumelSize, defaultLumelSize);
    ASSERT_EQ(atlas.charts.size(), faces.size());
    for (const ChartRect& r : atlas.charts) {
        EXPECT_EQ(r.padding, 1);
        EXPECT_EQ(r.w, 4);
    }
    expectDisjointInside(atlas.charts, atlas.width, atlas.height);
    // A large chart keeps the full padding even where lumels are scarce.
    EXPECT_EQ(tightPadding(40, chartPadding), chartPadding);
}

namespace {

// Two charts side by side, each with a few baked lumels of its own colour.
struct TwoCharts {
    AtlasLayout atlas;
    LightmapTexels texels;
    TwoCharts() {
        atlas.width = 32;
        atlas.height = 16;
        // The charts meet at x = 14, so light leaking from one to the other would show there.
        // Columns 28 to 31 and rows 12 to 15 belong to no chart.
        atlas.charts = {{0, 0, 14, 12}, {14, 0, 14, 12}};
        texels.width = 32;
        texels.height = 16;
        texels.light.assign(32 * 16, Vec3{});
        texels.state.assign(32 * 16, lumelEmpty);
        // Chart 0: an L of red lumels, with a hole; chart 1: one green lumel at an edge.
        for (int x = 3; x < 11; ++x)
            bake(x, 3, {1, 0, 0});
        for (int y = 3; y < 9; ++y)
            bake(3, y, {1, 0, 0});
        bake(24, 8, {0, 1, 0});
    }
    // Colour and state are set together, since a colour alone leaves the lumel marked empty.
    void bake(int x, int y, Vec3 v) {
        texels.at(x, y) = v;
        texels.stateAt(x, y) = lumelBaked;
    }
};

} // namespace

TEST(Dilation, FillsEveryLumelOfEveryChartWithItsOwnLight) {
    TwoCharts f;
    dilateCharts(f.texels, f.atlas.charts);
    for (int c = 0; c < 2; ++c) {
        const ChartRect& r = f.atlas.charts[c];
        Vec3 own = c == 0 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                ASSERT_NE(f.texels.stateAt(x, y), lumelEmpty) << x << "," << y;
                Vec3 v = f.texels.at(x, y);
                EXPECT_NEAR(v.x, own.x, 1e-6f) << x << "," << y;
                EXPECT_NEAR(v.y, own.y, 1e-6f) << x << "," << y;
            }
    }
    // Outside the charts nothing is written.
    EXPECT_EQ(f.texels.stateAt(30, 5), lumelEmpty);
    EXPECT_EQ(f.texels.stateAt(5, 14), lumelEmpty);
    // Baked lumels keep their state and value.
    EXPECT_EQ(f.texels.stateAt(3, 3), lumelBaked);
}

TEST(Dilation, BlendsNeighboursSmoothlyAndKeepsBakedValues) {
    AtlasLayout atlas;
    atlas.width = atlas.height = 8;
    atlas.charts = {{0, 0, 8, 8}};
    LightmapTexels texels;
    texels.width = texels.height = 8;
    texels.light.assign(64, Vec3{});
    texels.state.assign(64, lumelEmpty);
    texels.at(2, 4) = {0, 0, 0};
    texels.stateAt(2, 4) = lumelBaked;
    texels.at(4, 4) = {1, 1, 1};
    texels.stateAt(4, 4) = lumelBaked;
    dilateCharts(texels, atlas.charts);
    EXPECT_EQ(texels.at(2, 4).x, 0);
    EXPECT_EQ(texels.at(4, 4).x, 1);
    // Between the two baked lumels: the mean of both.
    EXPECT_NEAR(texels.at(3, 4).x, 0.5f, 1e-6f);
    for (float v : {texels.at(0, 0).x, texels.at(7, 7).x, texels.at(3, 0).x})
        EXPECT_TRUE(v >= 0 && v <= 1);
}

TEST(Dilation, UnusedAtlasTakesTheMeanAndEncodingIsGammaClamped) {
    LightmapTexels texels;
    texels.width = 2;
    texels.height = 2;
    texels.light = {{0.25f, 0.25f, 0.25f}, {4, 4, 4}, {}, {}};
    // Lumel 1 is filled, not baked, so its 4 must not count: (0.25 + 0.75) / 2 is 0.5, while with
    // it the mean would be about 1.67.
    texels.state = {lumelBaked, lumelFilled, lumelEmpty, lumelBaked};
    texels.light[3] = {0.75f, 0.75f, 0.75f};
    fillUnused(texels);
    EXPECT_NEAR(texels.light[2].x, 0.5f, 1e-6f); // mean of the baked lumels only
    std::vector<std::uint8_t> bytes = encodeLightmap(texels);
    // Four lumels of three bytes each, so bytes 0, 3 and 6 are the red of lumels 0, 1 and 2.
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(bytes[3], 255); // over-bright light is clamped to white
    // Without a gamma curve 0.25 would give 0.25 * 255, about 64; a larger value shows that the
    // curve is applied.
    EXPECT_GT(bytes[0], 64);  // a quarter of full light still reads clearly above black
    // Lumel 2 now holds the mean of 0.5, so it must come out brighter than the 0.25 of lumel 0.
    EXPECT_LT(bytes[0], bytes[6]);
}

TEST(LumelSearch, FindsTheFirstStepThatFitsAndEndsOnIt) {
    for (long threshold : {0L, 1L, 2L, 5L, 47L, 1000L}) {
        long lastFit = -1;
        const long step = firstFittingStep(
            [&](long s) {
                if (s < threshold)
                    return false;
                lastFit = s;
                return true;
            },
            1L << 20);
        EXPECT_EQ(step, threshold);
        EXPECT_EQ(lastFit, threshold) << "the last call that fitted was for another step";
    }
    EXPECT_EQ(firstFittingStep([](long) { return false; }, 64), -1);
}
