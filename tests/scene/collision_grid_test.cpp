// The collision grid: floors under a point (checked against every triangle), walls that push
// a body out along the ground and let it slide.
#include "scene/collision_grid.h"
#include "tests/support/wall_triangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A wall in the plane z = z from x0 to x1, from y0 up to y1.
void addWallZ(Triangles& t, float z, float x0, float x1, float y0, float y1) {
    t.insert(t.end(),
             {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x0, y0, z}, {x1, y1, z}, {x1, y0, z}});
}

TEST(CollisionGrid, theFloorIsTheHighestSurfaceUnderThePointBelowTheTop) {
    Triangles t;
    addFloor(t, 0, 0, 100, 100, 0);  // ground
    addFloor(t, 50, 0, 100, 100, 8); // a step
    addFloor(t, 0, 0, 100, 100, 60); // the storey above
    addWallX(t, 50, 0, 100, 0, 8);   // the step's riser
    const CollisionGrid grid(t);
    EXPECT_EQ(grid.floorBelow(20, 20, 10), 0.0f);
    EXPECT_EQ(grid.floorBelow(70, 20, 10), 8.0f);
    EXPECT_EQ(grid.floorBelow(70, 20, 7), 0.0f);    // the step is above the top
    EXPECT_EQ(grid.floorBelow(70, 20, 100), 60.0f); // the storey above is not
    EXPECT_FALSE(grid.floorBelow(-1, 20, 100));     // beside everything
    EXPECT_FALSE(grid.floorBelow(20, 20, -1));      // under the ground
}

TEST(CollisionGrid, floorsAgreeWithEveryTriangleAskedInTurn) {
    // Many small tilted triangles over a wide area, so that the grid has many cells and most
    // triangles lie in several.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-500, 500), size(-30, 30), height(-50, 50);
    Triangles t;
    for (int k = 0; k < 3000; ++k) {
        const float x = at(random), z = at(random);
        for (int corner = 0; corner < 3; ++corner)
            t.push_back({x + size(random), height(random), z + size(random)});
    }
    const CollisionGrid grid(t);
    int hits = 0;
    for (int k = 0; k < 2000; ++k) {
        const float x = at(random), z = at(random), top = height(random);
        std::optional<float> expected;
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const Vector3 a = t[i], b = t[i + 1], c = t[i + 2];
            const double det = double(b.x - a.x) * (c.z - a.z) - double(b.z - a.z) * (c.x - a.x);
            const double u = (double(x - a.x) * (c.z - a.z) - double(z - a.z) * (c.x - a.x)) / det;
            const double w = (double(b.x - a.x) * (z - a.z) - double(b.z - a.z) * (x - a.x)) / det;
            if (u < 0 || w < 0 || u + w > 1)
                continue;
            const float y = float(a.y + u * (b.y - a.y) + w * (c.y - a.y));
            if (y <= top && (!expected || y > *expected))
                expected = y;
        }
        hits += expected ? 1 : 0;
        const std::optional<float> found = grid.floorBelow(x, z, top);
        ASSERT_EQ(found.has_value(), expected.has_value()) << x << " " << z << " " << top;
        if (found) {
            EXPECT_NEAR(*found, *expected, 1e-3) << x << " " << z << " " << top;
        }
    }
    EXPECT_GT(hits, 200); // the points do find floors
}

struct Push {
    const char* what;
    Vector3 from;
    float x, z; // where the body ends
};

class CollisionGridPush : public testing::TestWithParam<Push> {};

// A room corner: walls in x = 100 and z = 100, 60 high, on a ground of y = 0, and a kerb 8 high
// along x = 50 from z = 0 to 20.
TEST_P(CollisionGridPush, theBodyEndsItsRadiusFromTheWalls) {
    Triangles t;
    addFloor(t, 0, 0, 100, 100, 0);
    addWallX(t, 100, 0, 100, 0, 60);
    addWallZ(t, 100, 0, 100, 0, 60);
    addWallX(t, 50, 0, 20, 0, 8);
    const CollisionGrid grid(t);
    const Body body{6, 9, 40}; // above the kerb
    Vector3 at = GetParam().from;
    grid.pushOut(at, body);
    EXPECT_NEAR(at.x, GetParam().x, 0.01) << GetParam().what;
    EXPECT_NEAR(at.z, GetParam().z, 0.01) << GetParam().what;
    EXPECT_EQ(at.y, GetParam().from.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollisionGridPush,
    testing::Values(Push{"clear of the walls", {60, 40, 60}, 60, 60},
                    Push{"into one wall: back out, along it unchanged", {97, 40, 30}, 94, 30},
                    Push{"through its plane, not past its middle", {99.5f, 40, 30}, 94, 30},
                    Push{"into the corner: out of both", {97, 40, 98}, 94, 94},
                    Push{"over the kerb, which is below the body", {50, 40, 10}, 50, 10},
                    Push{"beside the wall's end, pushed from its edge",
                         {103, 40, -3},
                         100 + 6 / 1.41421356f,
                         -6 / 1.41421356f}));

TEST(CollisionGrid, aWallBelowTheBodyOrAboveItPushesNothing) {
    Triangles t;
    addWallX(t, 10, -50, 50, 0, 8);
    addWallX(t, 10, -50, 50, 100, 120);
    const CollisionGrid grid(t);
    Vector3 at{8, 40, 0};
    grid.pushOut(at, Body{6, 9, 40});
    EXPECT_EQ(at.x, 8.0f);
    grid.pushOut(at, Body{6, 9, 96});
    // The body reaches the upper wall's lower edge now: out until the edge is a radius away.
    EXPECT_NEAR(at.x, 10 - std::sqrt(6.0f * 6 - 4 * 4), 0.01);
}

TEST(CollisionGrid, noTrianglesNoFloorNoWalls) {
    const CollisionGrid grid(Triangles{});
    EXPECT_FALSE(grid.floorBelow(0, 0, 10));
    Vector3 at{1, 2, 3};
    grid.pushOut(at, Body{6, 0, 40});
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.z, 3.0f);
}

} // namespace
