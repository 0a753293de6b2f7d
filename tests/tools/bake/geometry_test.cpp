// Walls, faces and triangles: closed solids, clockwise winding, sample points on the face.
#include "tools/bake/charts/model_charts.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/light/mesh_samples.h"
#include "tools/bake/sources/courtyard/courtyard_model.h"
#include "tools/bake/sources/courtyard/seams.h"
#include "tools/bake/sources/courtyard/triangles.h"
#include "tools/bake/sources/courtyard/walls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

Vec3 vectorArea(const std::vector<Face>& faces) {
    Vec3 sum{};
    for (const Face& f : faces)
        for (const Polygon2& p : f.polygons)
            sum = sum + f.normal * polygonArea(p);
    return sum;
}

float totalArea(const std::vector<Face>& faces) {
    float sum = 0;
    for (const Face& f : faces)
        for (const Polygon2& p : f.polygons)
            sum += polygonArea(p);
    return sum;
}

struct WallCase {
    const char* name;
    WallPlan wall;
    float footprint; // area of the wall's foot, which stands on the ground and has no face
};

std::vector<WallCase> wallCases() {
    const Vec3 x{1, 0, 0}, z{0, 0, 1};
    std::vector<WallCase> cases;
    cases.push_back({"plain block", {{0, 0, 0}, x, 100, 10, {{0, 50}}, {{0, 50}}, {}}, 100 * 10});
    cases.push_back(
        {"door and window",
         {{5, 0, -3}, z, 200, 12, {{0, 90}}, {{0, 90}}, {{20, 60, 0, 70}, {100, 140, 40, 70}}},
         (200 - 40) * 12});
    cases.push_back({"gate through the top",
                     {{0, 0, 0}, -x, 120, 16, {{0, 60}}, {{0, 60}}, {{40, 80, 0, 60}}},
                     (120 - 40) * 16});
    WallPlan gable{{0, 0, 0},
                   z,
                   100,
                   10,
                   {{0, 40}, {50, 80}, {100, 40}},
                   {{0, 40}, {50, 80}, {100, 40}},
                   {{40, 60, 30, 50}}};
    gable.topFace = false;
    cases.push_back({"gable with window", gable, 0});
    return cases;
}

} // namespace

TEST(Walls, EverySolidIsClosedExceptItsFoot) {
    for (const WallCase& c : wallCases()) {
        SCOPED_TRACE(c.name);
        std::vector<Face> faces;
        addWall(faces, c.wall);
        Vec3 sum = vectorArea(faces);
        if (c.wall.topFace) {
            // A closed surface has zero vector area; only the missing foot (facing down) remains.
            EXPECT_NEAR(sum.x, 0, 1e-2f);
            EXPECT_NEAR(sum.y, c.footprint, 1e-2f);
            EXPECT_NEAR(sum.z, 0, 1e-2f);
        } else {
            // No top face either: horizontal parts of the vector area cancel still.
            EXPECT_NEAR(sum.x, 0, 1e-2f);
            EXPECT_NEAR(sum.z, 0, 1e-2f);
        }
    }
}

TEST(Walls, OpeningsRemoveTheirAreaFromBothSides) {
    std::vector<Face> solid, open;
    WallPlan wall{{0, 0, 0}, {1, 0, 0}, 100, 10, {{0, 50}}, {{0, 50}}, {}};
    addWall(solid, wall);
    wall.openings = {{30, 50, 10, 40}};
    addWall(open, wall);
    // Two sides lose 20 x 30; the reveals add two jambs (30 x 10), a sill and a lintel (20 x 10).
    EXPECT_NEAR(totalArea(open) - totalArea(solid), -2 * 600 + 2 * 300 + 2 * 200, 1e-2f);
}

TEST(Faces, PolygonsLieInsideTheirChart) {
    std::vector<Face> faces;
    for (const WallCase& c : wallCases())
        addWall(faces, c.wall);
    for (const Face& f : faces)
        for (const Polygon2& p : f.polygons) {
            EXPECT_GT(polygonArea(p), 0) << "counter-clockwise in (s, t)";
            for (Vec2 v : p) {
                EXPECT_GE(v.s, -1e-3f);
                EXPECT_GE(v.t, -1e-3f);
                EXPECT_LE(v.s, f.width + 1e-3f);
                EXPECT_LE(v.t, f.height + 1e-3f);
            }
        }
}

TEST(Triangles, AreClockwiseSeenFromTheFacesNormal) {
    std::vector<Face> faces;
    for (const WallCase& c : wallCases())
        addWall(faces, c.wall);
    std::vector<Triangle> triangles = triangulate(faces);
    ASSERT_FALSE(triangles.empty());
    for (const Triangle& t : triangles) {
        // Counter-clockwise seen from n would give cross . n > 0.
        Vec3 n = cross(t.b - t.a, t.c - t.a);
        EXPECT_LT(dot(n, faces[t.face].normal), 0);
        // The chart coordinates belong to the same corners.
        const Face& f = faces[t.face];
        Vec3 back = facePoint(f, t.sb);
        EXPECT_NEAR(length(back - t.b), 0, 1e-3f);
    }
}

TEST(Triangles, FollowBaseTextureOrder) {
    std::vector<Face> faces(3);
    int ids[3] = {roofTexture, wallTexture, groundTexture};
    for (int i = 0; i < 3; ++i) {
        faces[i] = planeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, ids[i]);
        addRect(faces[i], 0, 0, 1, 1);
        finishFace(faces[i]);
    }
    std::vector<Triangle> triangles = triangulate(faces);
    ASSERT_EQ(triangles.size(), 6u);
    int expected[6] = {1, 1, 2, 2, 0, 0}; // faces of texture 0, then 1, then 2
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(triangles[i].face, expected[i]);
}

TEST(Lumels, SamplesStayOnTheFaceAndOffTheOpenings) {
    Face face = planeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, wallTexture);
    // An L-shape: a 30 x 30 square missing its upper right quarter.
    addRect(face, 0, 0, 30, 15);
    addRect(face, 0, 15, 15, 30);
    finishFace(face);
    const std::vector<Face> faces{face};
    const std::vector<Triangle> triangles = triangulate(faces);
    const Model model = courtyardModel({faces, {}}, triangles);
    const AtlasLayout atlas = packCharts(model.charts.extent);
    const MeshCharts charts = suppliedCharts(model, atlas);
    const LumelSamples samples = sampleLumels(charts, BakeContext(2));
    const ChartRect& r = atlas.charts[0];
    // Lumel (i, j) of the chart is centred on the face's point (i, j) * lumel size.
    std::vector<bool> kept(static_cast<std::size_t>(charts.width) * charts.height, false);
    for (const LumelSample& s : samples.samples) {
        kept[s.lumel] = true;
        const Triangle& t = triangles[s.triangle];
        const Vec3 p = t.a + (t.b - t.a) * s.b1 + (t.c - t.a) * s.b2;
        float d = 0;
        closestOnFace(face, {p.x, p.y}, d);
        EXPECT_LT(d, 1e-3f) << "sample off the face at lumel " << s.lumel;
    }
    const float size = atlas.lumelSize;
    const int last = static_cast<int>(30 / size);
    for (int j = 0; j <= last; ++j)
        for (int i = 0; i <= last; ++i) {
            const float cs = i * size, ct = j * size;
            // Lumels in the missing quarter are kept only when their square reaches the face.
            const bool inGap = cs - size / 2 >= 15 && ct - size / 2 >= 15;
            const int x = r.x + r.padding + i, y = r.y + r.padding + j;
            EXPECT_EQ(kept[static_cast<std::size_t>(y) * charts.width + x], !inGap)
                << i << "," << j;
        }
}

TEST(Seams, CornersOnAnotherPolygonsEdgeBecomeItsCorners) {
    // A tall rectangle beside two stacked ones: the stacked pair's shared corner (10, 5) lies
    // on the tall one's left edge, and the tall one meets a face of its own at a right angle.
    std::vector<Face> faces(2);
    faces[0] = planeFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, wallTexture);
    addRect(faces[0], 0, 0, 10, 5);
    addRect(faces[0], 0, 5, 10, 10);
    addRect(faces[0], 10, 0, 20, 10);
    faces[1] = planeFace({20, 0, 0}, {0, 0, -1}, {0, 1, 0}, wallTexture); // side at x = 20
    addRect(faces[1], 0, 0, 4, 3);
    addRect(faces[1], 0, 3, 4, 10);
    for (Face& f : faces)
        finishFace(f);
    closeSeams(faces);
    const Polygon2& tall = faces[0].polygons[2];
    ASSERT_EQ(tall.size(), 6u); // gained (10, 5) on its left edge and (20, 3) on its right edge
    auto has = [&](Vec2 p) {
        for (Vec2 q : tall)
            if (std::fabs(q.s - p.s) < 1e-4f && std::fabs(q.t - p.t) < 1e-4f)
                return true;
        return false;
    };
    EXPECT_TRUE(has({10, 5}));
    EXPECT_TRUE(has({20, 3}));
    EXPECT_GT(polygonArea(tall), 99.9f);
    // The stacked rectangles had no corner of another polygon inside an edge.
    EXPECT_EQ(faces[0].polygons[0].size(), 4u);
    // Triangles stay clockwise and none is degenerate.
    for (const Triangle& t : triangulate(faces)) {
        Vec3 n = cross(t.b - t.a, t.c - t.a);
        EXPECT_LT(dot(n, faces[t.face].normal), -1e-3f);
    }
}
