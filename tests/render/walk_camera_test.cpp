// The walking camera: a person's pace at any frame rate, walls that stop the eye at a quarter
// metre and let it slide, steps and stairs that carry it, falls, and flying through it all.
#include "render/walk_camera.h"

#include "platform/keys.h"
#include "tests/support/wall_triangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr double pi = 3.14159265358979323846;

KeyTable holding(std::initializer_list<int> held) {
    KeyTable keys{};
    for (const int key : held)
        keys[key] = 1;
    return keys;
}

// An eye on the ground at the origin, looking along +x (yaw in radians).
Camera standing(float yaw = 0, float floor = 0) {
    Camera camera;
    camera.camPos = {0, float(floor + eyeHeight), 0};
    camera.camRot[1] = yaw;
    return camera;
}

// Frames of `frame` milliseconds for `seconds` with the keys held, then as long again without.
void walk(Camera& camera, Walker& walker, const KeyTable& keys, double seconds, int frame,
          const CollisionGrid* grid) {
    const int frames = int(std::lround(seconds * 1000 / frame));
    for (int k = 0; k < frames; ++k)
        stepWalker(camera, walker, keys, 0, frame, grid);
    for (int k = 0; k < frames; ++k)
        stepWalker(camera, walker, KeyTable{}, 0, frame, grid);
}

double metres(double units) {
    return units / unitsPerMetre;
}

struct Pace {
    int frame;       // milliseconds
    bool shift;      // running
    double expected; // metres for one second held
};

class WalkPace : public testing::TestWithParam<Pace> {};

TEST_P(WalkPace, aSecondHeldGoesAsFarAtEveryFrameTime) {
    Triangles ground;
    addFloor(ground, -1000, -1000, 1000, 1000, 0);
    const CollisionGrid grid(ground);
    Camera camera = standing();
    Walker walker;
    const KeyTable keys = GetParam().shift ? holding({'W', vkShift}) : holding({'W'});
    walk(camera, walker, keys, 1.0, GetParam().frame, &grid);
    EXPECT_NEAR(metres(camera.camPos[0]), GetParam().expected, 0.002);
    EXPECT_NEAR(camera.camPos[1], eyeHeight, 1e-4);
    EXPECT_EQ(camera.camPos[2], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, WalkPace,
                         testing::Values(Pace{1, false, 1.5}, Pace{8, false, 1.5},
                                         Pace{50, false, 1.5}, Pace{250, false, 1.5},
                                         Pace{1000, false, 1.5}, Pace{20, true, 4.0},
                                         Pace{100, true, 4.0}));

TEST(WalkPace, ticksOfNoTimeMoveNothingAndTheNextTickCatchesUp) {
    // The 64 Hz tick: most passes of a fast loop measure 0 ms, one in many 15 or 16.
    Camera camera = standing();
    Walker walker;
    const KeyTable keys = holding({vkUp});
    int elapsed = 0;
    for (int k = 0; elapsed < 1000; ++k) {
        const int ms = k % 9 == 8 ? (k % 2 ? 15 : 16) : 0;
        elapsed += ms;
        stepWalker(camera, walker, keys, 0, ms, nullptr);
    }
    walk(camera, walker, KeyTable{}, 1.0, 20, nullptr);
    EXPECT_NEAR(metres(camera.camPos[0]), 1.5 * elapsed / 1000, 0.002);
}

TEST(WalkPace, sBacksAndTheMoveFollowsTheYaw) {
    Camera camera = standing(float(pi / 2)); // along +z
    Walker walker;
    walk(camera, walker, holding({'S'}), 2.0, 20, nullptr);
    EXPECT_NEAR(camera.camPos[0], 0, 1e-3);
    EXPECT_NEAR(metres(camera.camPos[2]), -3.0, 0.003);
}

// A room 4 m deep: a wall at x = 4 m, a 0.3 m step up at x = 1 m, and stairs of 0.2 m steps
// 0.25 m deep beside it (z from 2 to 3 m) up to a floor at 2 m.
class WalkRoom : public testing::Test {
  protected:
    static float u(double m) { return float(m * unitsPerMetre); }

    void SetUp() override {
        addFloor(t_, u(-5), u(-5), u(5), u(5), 0);
        addWallX(t_, u(4), u(-5), u(5), 0, u(3));
        addFloor(t_, u(1), u(-5), u(4), u(1), u(0.3));
        addWallX(t_, u(1), u(-5), u(1), 0, u(0.3));
        for (int k = 1; k <= 10; ++k) {
            const double x = 1 + 0.25 * k;
            addFloor(t_, u(x), u(2), u(x + 0.25), u(3), u(0.2 * k));
            addWallX(t_, u(x), u(2), u(3), u(0.2 * (k - 1)), u(0.2 * k));
        }
        grid_.emplace(t_);
    }

    Triangles t_;
    std::optional<CollisionGrid> grid_;
};

TEST_F(WalkRoom, theWallStopsTheEyeAQuarterMetreAwayAndTheStepCarriesIt) {
    Camera camera = standing();
    Walker walker;
    walk(camera, walker, holding({'W', vkShift}), 3.0, 20, &*grid_);
    EXPECT_NEAR(metres(camera.camPos[0]), 4 - 0.25, 0.01);
    EXPECT_NEAR(metres(camera.camPos[1]), 0.3 + 1.7, 1e-3); // up on the step
}

TEST_F(WalkRoom, aMoveAtAnAngleSlidesAlongTheWall) {
    Camera camera = standing(float(pi / 4)); // toward the wall and +z
    camera.camPos[0] = u(3);
    Walker walker;
    walk(camera, walker, holding({'W'}), 1.0, 20, &*grid_);
    EXPECT_NEAR(metres(camera.camPos[0]), 3.75, 0.01);
    // Along the wall, about as far as the move's share along it.
    EXPECT_GT(metres(camera.camPos[2]), 1.0);
}

TEST_F(WalkRoom, theStairsCarryTheEyeUpAndItFallsBackDown) {
    Camera camera = standing();
    camera.camPos[2] = u(2.5);
    Walker walker;
    walk(camera, walker, holding({'W'}), 3.0, 20, &*grid_);
    EXPECT_NEAR(metres(camera.camPos[1]), 2.0 + 1.7, 1e-3); // the top step
    EXPECT_NEAR(metres(camera.camPos[0]), 3.75, 0.01);

    // Turned to the side and off the stairs: a fall, not a jump, to the ground below.
    camera.camRot[1] = float(-pi / 2);
    const float before = camera.camPos[1];
    stepWalker(camera, walker, holding({'W', vkShift}), 0, 16, &*grid_);
    for (int k = 0; k < 20 && camera.camPos[1] == before; ++k)
        stepWalker(camera, walker, holding({'W', vkShift}), 0, 16, &*grid_);
    EXPECT_GT(camera.camPos[1], u(1.7) + 1); // falling, not landed yet
    walk(camera, walker, KeyTable{}, 2.0, 20, &*grid_);
    EXPECT_NEAR(metres(camera.camPos[1]), 1.7, 1e-3);
}

TEST_F(WalkRoom, aStepHigherThanAStairStopsTheEye) {
    Triangles t = t_;
    addFloor(t, u(-2), u(-5), u(-1), u(5), u(0.5));
    addWallX(t, u(-1), u(-5), u(5), 0, u(0.5));
    const CollisionGrid grid(t);
    Camera camera = standing(float(pi));
    Walker walker;
    walk(camera, walker, holding({'W'}), 2.0, 20, &grid);
    // Its edge ends a quarter metre from the body's lowest ball, 0.65 m above the feet.
    EXPECT_NEAR(metres(camera.camPos[0]), -1 + std::sqrt(0.25 * 0.25 - 0.15 * 0.15), 0.01);
    EXPECT_NEAR(metres(camera.camPos[1]), 1.7, 1e-3);
}

TEST_F(WalkRoom, flyingGoesThroughTheWallAndPageKeysRiseAndSinkAtThePace) {
    Camera camera = standing();
    Walker walker;
    walker.flying = true;
    walk(camera, walker, holding({'W'}), 3.0, 20, &*grid_);
    EXPECT_NEAR(metres(camera.camPos[0]), 4.5, 0.01); // past the wall, over the ground
    EXPECT_NEAR(metres(camera.camPos[1]), 1.7, 1e-4); // no step, no fall
    walk(camera, walker, holding({vkPrior}), 1.0, 20, &*grid_);
    EXPECT_NEAR(metres(camera.camPos[1]), 1.7 + 1.5, 0.002);
    walk(camera, walker, holding({vkNext, vkShift}), 0.25, 10, &*grid_);
    EXPECT_NEAR(metres(camera.camPos[1]), 1.7 + 1.5 - 1.0, 0.002);

    // Walking again, inside the wall's far side, in the air: down to the ground.
    walker.flying = false;
    walk(camera, walker, KeyTable{}, 2.0, 20, &*grid_);
    EXPECT_NEAR(metres(camera.camPos[1]), 1.7, 1e-3);
}

TEST(WalkTurn, turningIsTheFreeLookCamerasOwn) {
    Camera walking = standing(), free = standing();
    Walker walker;
    const KeyTable keys = holding({'A', 'Q'});
    for (int k = 0; k < 10; ++k) {
        stepWalker(walking, walker, keys, 2, 16, nullptr);
        turnCamera(free, keys, 2);
    }
    EXPECT_EQ(walking.camRot, free.camRot);
    EXPECT_EQ(walking.camVel, free.camVel);
}

} // namespace
