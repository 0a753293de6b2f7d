/*
 * Pins down the arithmetic of the camera: stepCamera, which advances it by one pass from the held
 * keys and a time factor t, and lookByPointer, which turns it by mouse pixels. A test takes a
 * camera at the start position, sets rates or angles through the reference helpers, applies steps
 * and compares the stored floats, mostly exactly. In a step the keys change the speed, which is
 * capped, damped and applied along the yaw, while the turn rates are capped or damped and then
 * added to the angles. Because of the exact comparisons, reordering those operations or changing
 * where they round can fail tests even if the motion looks the same.
 */
#include "render/camera.h"

#include "platform/keys.h"
#include "render/start_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// Unscoped, so that the names convert to int as table indexes and case labels. The letter keys are
// indexed by their upper-case character codes.
enum Key : int {
    pageUp = vkPrior,
    pageDown = vkNext,
    left = vkLeft,
    up = vkUp,
    right = vkRight,
    down = vkDown,
    keyA = 'A',
    keyD = 'D',
    keyQ = 'Q',
    keyS = 'S',
    keyW = 'W',
    keyZ = 'Z',
    keypadPlus = vkAdd,
    keypadMinus = vkSubtract
};

// Builds a table with 1 for the held keys and 0 for the rest. The keys are used as indexes
// unchecked, so they must lie within the table; naming one twice does no harm.
KeyTable holding(std::initializer_list<int> held) {
    KeyTable keys{};
    for (const int key : held) {
        keys[key] = 1;
    }
    return keys;
}

// Sets just the position, (-128, 40, 0) in the numbers used below. The tests count on a new Camera
// having zero rates and angles.
Camera atStart() {
    Camera camera;
    camera.camPos = startPosition;
    return camera;
}

// The helpers return references, so a test can set a value as well as read it. camVel holds pitch
// rate, yaw rate and speed in that order, which matters where a test assigns all three at once.
float& speed(Camera& c) {
    return c.camVel[2];
}
float& yawRate(Camera& c) {
    return c.camVel[1];
}
float& pitchRate(Camera& c) {
    return c.camVel[0];
}
float& yaw(Camera& c) {
    return c.camRot[1];
}
float& pitch(Camera& c) {
    return c.camRot[0];
}

// With t = 1 a forward key adds 50 * 1 / 10 = 5, damping by 0.55 leaves 2.75, and the same pass
// already moves by that damped speed.
TEST(Camera, ForwardFromRestWithTOneMoves2Point75AlongTheYaw) {
    for (const int key : {up, keyW}) {
        for (const float startYaw : {0.0f, 0.5f, -2.0f}) {
            Camera camera = atStart();
            yaw(camera) = startYaw;
            stepCamera(camera, holding({key}), 1);
            EXPECT_EQ(speed(camera), 2.75f);
            const double dx = camera.camPos[0] - -128.0;
            const double dz = camera.camPos[2];
            EXPECT_NEAR(std::hypot(dx, dz), 2.75, 1e-5) << "key " << key;
            // atan2 gives the heading back unchanged because the start yaws all lie between -pi
            // and pi.
            EXPECT_NEAR(std::atan2(dz, dx), startYaw, 1e-5);
            EXPECT_EQ(camera.camPos[1], 40);
            EXPECT_EQ(yaw(camera), startYaw); // no turn key, no rate
        }
    }
    Camera camera = atStart();
    stepCamera(camera, holding({keyW}), 1);
    // At yaw 0 the cosine is 1 and the sine 0, so the position can be compared exactly: -128 +
    // 2.75.
    EXPECT_EQ(camera.camPos[0], -125.25f);
    EXPECT_EQ(camera.camPos[2], 0);
}

TEST(Camera, BackwardKeysMoveAgainstTheYaw) {
    for (const int key : {down, keyS}) {
        Camera camera = atStart();
        stepCamera(camera, holding({key}), 2);
        // With t = 2 the speed is -10 * 0.55 = -5.5, and x goes from -128 to -133.5.
        EXPECT_EQ(speed(camera), -5.5f);
        EXPECT_EQ(camera.camPos[0], -133.5f);
    }
}

TEST(Camera, TheMoveUsesTheYawOfThePreviousPass) {
    Camera camera = atStart();
    stepCamera(camera, holding({keyW, keyD}), 10);
    EXPECT_GT(yaw(camera), 0);
    // With the new yaw of 0.25 the sine would not be 0 and z would have changed.
    EXPECT_EQ(camera.camPos[2], 0); // moved along the old yaw, 0
    const float turned = yaw(camera);
    const float x = camera.camPos[0];
    stepCamera(camera, holding({}), 10);
    // The speed is read after the step, since the move uses the damped value: 27.5 * 0.55 =
    // 15.125. The yaw is the one saved before the step. z was 0, so the product is all of it.
    EXPECT_EQ(camera.camPos[2], static_cast<float>(std::sin(double{turned}) * speed(camera)));
    EXPECT_EQ(camera.camPos[0], static_cast<float>(x + std::cos(double{turned}) * speed(camera)));
}

// Forward is applied and capped before backward. With t = 5 each key changes the speed by 25; in
// the other order the first case would go 27.5, 2.5, 27.5 and never meet the cap.
TEST(Camera, ForwardAndBackwardTogetherMeetTheCap) {
    Camera camera = atStart();
    speed(camera) = 27.5f;
    stepCamera(camera, holding({up, down}), 5);
    // 27.5 + 25 is capped at 50, then 50 - 25 = 25, then damped.
    EXPECT_EQ(speed(camera), static_cast<float>(25 * 0.55));

    Camera uncapped = atStart();
    speed(uncapped) = 10;
    stepCamera(uncapped, holding({keyW, keyS}), 5);
    EXPECT_EQ(speed(uncapped), static_cast<float>(10 * 0.55));

    // This also fixes the order from the other side: backward first would reach -52.5, be capped
    // at -50 and end at -25 before damping.
    Camera reverse = atStart();
    speed(reverse) = -27.5f;
    stepCamera(reverse, holding({up, keyS}), 5);
    // -27.5 + 25 = -2.5, then -27.5 which is above -50: no cap.
    EXPECT_EQ(speed(reverse), static_cast<float>(-27.5 * 0.55));
}

TEST(Camera, EachTurnKeyTurnsItsWayAndTheRateIsCapped) {
    const struct {
        int key;
        double sign;
    } turns[] = {{left, -1}, {keyA, -1}, {right, 1}, {keyD, 1}};
    for (const auto& turn : turns) {
        Camera camera = atStart();
        stepCamera(camera, holding({turn.key}), 1);
        // The inner cast rounds 1 / 20 to float before the halving, as the rate is stored between
        // the two operations.
        const float rate = static_cast<float>(static_cast<float>(turn.sign / 20) * 0.5);
        EXPECT_EQ(yawRate(camera), rate) << "key " << turn.key;
        EXPECT_EQ(yaw(camera), rate);

        Camera fast = atStart();
        yawRate(fast) = 10;
        stepCamera(fast, holding({turn.key}), 1000); // t / 20 = 50: capped at 20 first
        // To the right 10 + 50 = 60 is cut to 20, to the left 10 - 50 = -40 is cut to -20; halving
        // leaves 10 or -10.
        EXPECT_EQ(yawRate(fast), static_cast<float>(turn.sign * 10));
    }

    // Both held: -40 is limited to -20, then +50 gives 30, limited to 20, damped to 10.
    Camera both = atStart();
    yawRate(both) = 10;
    // The positive result shows that left is applied first: right first would give 20, then -30
    // cut to -20, and end at -10.
    stepCamera(both, holding({left, right}), 1000);
    EXPECT_EQ(yawRate(both), 10);
    EXPECT_EQ(yaw(both), 10);

    // Both held without a cap: the two changes cancel.
    Camera cancel = atStart();
    yawRate(cancel) = 4;
    stepCamera(cancel, holding({keyA, keyD}), 7);
    EXPECT_EQ(yawRate(cancel), 2);
}

// A look key changes the pitch rate by t / 16 before halving: t = 1 gives 0.0625 and then 0.03125.
// These are exact in binary, so the comparisons need no tolerance.
TEST(Camera, LookUpAndDownLimitThePitchOnlyWhileHeld) {
    Camera up1 = atStart();
    stepCamera(up1, holding({keyQ}), 1);
    EXPECT_EQ(pitchRate(up1), 0.03125f);
    EXPECT_EQ(pitch(up1), 0.03125f);

    Camera down1 = atStart();
    stepCamera(down1, holding({keyZ}), 4);
    EXPECT_EQ(pitchRate(down1), -0.125f);

    // The limit acts on the angle, before this pass's rate is added.
    Camera high = atStart();
    pitch(high) = 1.6f;
    stepCamera(high, holding({keyQ}), 2);
    // 1.6 is cut to 1.5, then the rate of 2 / 16 / 2 = 0.0625 is added. The pitch may thus end a
    // pass above 1.5 by that pass's rate.
    EXPECT_EQ(pitch(high), 1.5f + 0.0625f);

    Camera released = atStart();
    pitch(released) = 1.6f;
    stepCamera(released, holding({}), 2);
    EXPECT_EQ(pitch(released), 1.6f);

    // Q and Z together: the rates cancel and each key applies its own limit.
    for (const float start : {1.6f, -1.6f, 0.25f}) {
        Camera both = atStart();
        pitch(both) = start;
        pitchRate(both) = 0.5f;
        stepCamera(both, holding({keyQ, keyZ}), 3);
        EXPECT_EQ(pitchRate(both), 0.25f);
        // The expected angle after the limits: 1.6 becomes 1.5, -1.6 becomes -1.5 and 0.25 stays.
        // The remaining rate of 0.25 is then added whatever the side.
        const float limited = std::fabs(start) > 1.5f ? std::copysign(1.5f, start) : start;
        EXPECT_EQ(pitch(both), limited + 0.25f) << "start " << start;
    }
}

// With t = 3 the height changes by 4.5 at once, with no rate kept. A held sink key wins over a
// rise key, even across the keypad and the page keys, and two keys for the same direction count
// once.
TEST(Camera, RiseSinkAndBothSinks) {
    const struct {
        std::initializer_list<int> keys;
        float y;
    } cases[] = {{{keypadMinus}, 44.5f},
                 {{keypadPlus}, 35.5f},
                 {{keypadMinus, keypadPlus}, 35.5f},
                 {{pageUp}, 44.5f},
                 {{pageDown}, 35.5f},
                 {{pageUp, pageDown}, 35.5f},
                 {{pageUp, keypadPlus}, 35.5f},
                 {{pageDown, keypadMinus}, 35.5f},
                 {{pageUp, keypadMinus}, 44.5f}, // the same rise, not twice it
                 {{}, 40}};
    for (const auto& c : cases) {
        Camera camera = atStart();
        stepCamera(camera, holding(c.keys), 3);
        EXPECT_EQ(camera.camPos[1], c.y);
        EXPECT_EQ(camera.camPos[0], -128); // no inertia, no horizontal motion
    }
}

// Key changes scale with t, but damping and motion do not: the speed 10 still drops to 5.5 and
// carries x from -128 to -122.5, while the rise key leaves the height at 40.
TEST(Camera, WithTZeroHeldKeysDoNothingButTheRatesStillDecay) {
    Camera camera = atStart();
    camera.camVel = {0.5f, 2, 10};
    stepCamera(camera, holding({up, left, keyQ, keypadMinus}), 0);
    EXPECT_EQ(speed(camera), 5.5f);
    EXPECT_EQ(yawRate(camera), 1);
    EXPECT_EQ(pitchRate(camera), 0.25f);
    EXPECT_EQ(camera.camPos[0], -122.5f);
    EXPECT_EQ(camera.camPos[1], 40);
}

TEST(Camera, WithNoKeyTheCameraGlidesToAStop) {
    Camera camera = atStart();
    camera.camVel = {0.2f, 0.4f, 20};
    // Larger than any real step, so the first comparison in the loop passes.
    float lastStep = INFINITY;
    for (int pass = 0; pass < 12; ++pass) {
        const Camera before = camera;
        stepCamera(camera, holding({}), 3);
        EXPECT_EQ(camera.camVel[2], static_cast<float>(before.camVel[2] * 0.55));
        // Halving a float of this size is exact, so no cast is needed here, unlike the product
        // with 0.55 above, which is computed in double and rounded once.
        EXPECT_EQ(camera.camVel[1], before.camVel[1] * 0.5f);
        EXPECT_EQ(camera.camVel[0], before.camVel[0] * 0.5f);
        const float step =
            std::hypot(camera.camPos[0] - before.camPos[0], camera.camPos[2] - before.camPos[2]);
        EXPECT_LT(step, lastStep);
        lastStep = step;
    }
    // Enough passes to run out the float range: from 20, a factor of 0.55 needs about 180 passes
    // to reach the smallest float, and the halved rates need fewer.
    for (int pass = 0; pass < 400; ++pass) {
        stepCamera(camera, holding({}), 3);
    }
    const Camera stopped = camera;
    stepCamera(camera, holding({}), 3);
    // The rates halve to 0; the speed ends at the smallest float, whose 0.55 rounds back to it,
    // and moves nothing any more.
    EXPECT_EQ(camera.camVel[0], 0);
    EXPECT_EQ(camera.camVel[1], 0);
    // The smallest positive float is about 1.4e-45, so the bound admits that value or 0 and
    // nothing larger.
    EXPECT_LE(std::fabs(camera.camVel[2]), 1.5e-45f);
    EXPECT_EQ(camera.camPos, stopped.camPos);
    EXPECT_EQ(camera.camRot, stopped.camRot);
    EXPECT_NEAR(yaw(camera), 0.4, 1e-6); // 0.2 + 0.1 + ... of the halving rate
    EXPECT_NEAR(pitch(camera), 0.2, 1e-6);
    EXPECT_EQ(camera.camRot[2], 0);
}

// A held key settles where gain and damping balance. For the speed, s = (s + 5t) * 0.55 gives s =
// 2.75t / 0.45; for a rate r = (r + a) / 2 gives r = a, which is t / 20 for yaw and t / 16 for
// pitch.
TEST(Camera, SteadySpeedsOfHeldKeys) {
    for (int t = 1; t <= 8; ++t) {
        Camera camera = atStart();
        for (int pass = 0; pass < 200; ++pass) {
            stepCamera(camera, holding({keyW, keyD, keyQ}), t);
        }
        // At t = 4 the speed before damping settles near 44.4, below the cap. At t = 5 it would be
        // about 55.6, so it is cut to 50 and damped to 27.5.
        if (t <= 4) {
            EXPECT_NEAR(speed(camera), 2.75 * t / 0.45, 1e-5 * t) << "t " << t;
        } else {
            EXPECT_EQ(speed(camera), 27.5f) << "t " << t;
        }
        EXPECT_NEAR(yawRate(camera), t / 20.0, 1e-6);
        EXPECT_NEAR(pitchRate(camera), t / 16.0, 1e-6);
        EXPECT_LT(pitch(camera), 1.5f + pitchRate(camera) + 1e-6f);
    }
    for (const int t : {200, 1000}) {
        Camera camera = atStart();
        for (int pass = 0; pass < 100; ++pass) {
            stepCamera(camera, holding({right, down}), t);
        }
        // At t = 200 the undamped rate approaches 10 + 10 = 20, just the cap. Beyond that the cap
        // decides, and half of 20 is 10.
        EXPECT_NEAR(yawRate(camera), t <= 200 ? t / 20.0 : 10.0, 1e-5);
        EXPECT_EQ(speed(camera), -27.5f);
    }
}

// Each step stores a float32 and the next step reads it back; the result differs from the
// same rules worked through in float64 and rounded at the end, and from float32 arithmetic.
TEST(Camera, EveryStoredValueIsRoundedToFloat32AtEachStep) {
    Camera camera = atStart();
    camera.camPos = {-128.3f, 40, 0.7f};
    yaw(camera) = 0.3f;
    // All three calculations start from the same float values, so a difference at the end comes
    // from the arithmetic alone.
    double speed64 = 0, yawRate64 = 0, yaw64 = 0.3f, x64 = -128.3f, z64 = 0.7f;
    float speedF = 0, yawRateF = 0, yawF = 0.3f, xF = -128.3f;
    float speedR = 0, yawRateR = 0, yawR = 0.3f, xR = -128.3f, zR = 0.7f; // rounded per step
    const int t = 3;
    for (int pass = 0; pass < 25; ++pass) {
        stepCamera(camera, holding({keyW, keyD}), t);

        // No caps are modelled, as t = 3 stays below them: the speed before damping approaches
        // 33.3 and the yaw rate before damping 0.3.
        speedR = static_cast<float>(speedR + 50.0 * t / 10);
        speedR = static_cast<float>(speedR * 0.55);
        // Must come before yawR is updated, since the move uses the yaw of the previous pass; the
        // other two calculations keep the same order.
        xR = static_cast<float>(xR + std::cos(double{yawR}) * speedR);
        zR = static_cast<float>(zR + std::sin(double{yawR}) * speedR);
        yawRateR = static_cast<float>(yawRateR + t / 20.0);
        yawRateR = static_cast<float>(yawRateR * 0.5);
        yawR = static_cast<float>(yawR + double{yawRateR});

        speed64 = (speed64 + 50.0 * t / 10) * 0.55;
        x64 += std::cos(yaw64) * speed64;
        z64 += std::sin(yaw64) * speed64;
        yawRate64 = (yawRate64 + t / 20.0) * 0.5;
        yaw64 += yawRate64;

        speedF = (speedF + 50.0f * t / 10) * 0.55f;
        xF += std::cos(yawF) * speedF;
        yawRateF = (yawRateF + t / 20.0f) * 0.5f;
        yawF += yawRateF;
    }
    EXPECT_EQ(speed(camera), speedR);
    EXPECT_EQ(yawRate(camera), yawRateR);
    EXPECT_EQ(yaw(camera), yawR);
    EXPECT_EQ(camera.camPos[0], xR);
    EXPECT_EQ(camera.camPos[2], zR);
    // The fixture discriminates: both other ways of computing land elsewhere.
    EXPECT_NE(static_cast<float>(yaw64), yawR);
    EXPECT_NE(static_cast<float>(x64), xR);
    EXPECT_NE(yawF, yawR);
    EXPECT_NE(xF, xR);
}

TEST(Camera, OnlyTheKeysOfTheTableMoveIt) {
    // Tries the other table entries one by one, with t = 5 so that a key with an effect would
    // show. A key newly given a meaning in stepCamera has to join the case labels.
    for (int key = 0; key < 256; ++key) {
        switch (key) {
        case left:
        case up:
        case right:
        case down:
        case keyA:
        case keyD:
        case keyQ:
        case keyS:
        case keyW:
        case keyZ:
        case keypadPlus:
        case keypadMinus:
        case pageUp:
        case pageDown:
            continue;
        default:
            break;
        }
        Camera camera = atStart();
        stepCamera(camera, holding({key}), 5);
        ASSERT_EQ(camera.camPos, atStart().camPos) << "key " << key;
        ASSERT_EQ(camera.camVel, atStart().camVel) << "key " << key;
        ASSERT_EQ(camera.camRot, atStart().camRot) << "key " << key;
    }
}

// A pixel is worth 0.004, so 100 pixels turn by 0.4; dy grows downwards and lowers the pitch. The
// limit stops a move at 1.5 or -1.5 but does not pull in an angle that is already beyond it.
TEST(MouseLook, PixelsTurnTheAnglesAtOnceAndLeaveRatesAndPosition) {
    const struct {
        float yaw, pitch;
        int dx, dy;
        float yawAfter, pitchAfter;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {0, 0, 100, 0, 0.4f, 0},                 // right turns right (yaw grows)
        {0, 0, -250, 0, -1.0f, 0},               // left
        {0, 0, 0, -100, 0, 0.4f},                // up looks up
        {0, 0, 0, 50, 0, -0.2f},                 // down looks down
        {7.0f, 0, 1, 0, float(7.0f + 0.004), 0}, // the yaw is never wrapped
        {0, 1.4f, 0, -100, 0, 1.5f},             // held at the upper limit
        {0, -1.4f, 0, 100, 0, -1.5f},            // and at the lower one
        {0, 1.5f, 0, -1, 0, 1.5f},
        {0, 1.5f, 0, 1, 0, float(1.5f - 0.004)},
        {0, 1.6f, 0, -10, 0, 1.6f},              // past the limit by the keys: not pushed further
        {0, 1.6f, 0, 0, 0, 1.6f},                // nor pulled back by a sideways move
        {0, 1.6f, 0, 10, 0, float(1.6f - 0.04)}, // a move away from it counts in full
        {0, -1.6f, 0, 10, 0, -1.6f},
        {0, 1.49f, 0, 1000, 0, -1.5f}, // one long move across the whole range
    };
    for (const auto& c : cases) {
        Camera camera = atStart();
        // Nonzero rates, so that a call that cleared or applied them would be noticed.
        camera.camVel = {0.25f, 0.5f, 3};
        yaw(camera) = c.yaw;
        pitch(camera) = c.pitch;
        lookByPointer(camera, c.dx, c.dy);
        const auto what = testing::Message()
                          << "from " << c.yaw << ", " << c.pitch << " by " << c.dx << ", " << c.dy;
        EXPECT_FLOAT_EQ(yaw(camera), c.yawAfter) << what;
        EXPECT_FLOAT_EQ(pitch(camera), c.pitchAfter) << what;
        EXPECT_EQ(camera.camRot[2], 0) << what;
        EXPECT_EQ(camera.camVel, (std::array<float, 3>{0.25f, 0.5f, 3})) << what;
        EXPECT_EQ(camera.camPos, atStart().camPos) << what;
    }
}

TEST(MouseLook, ManySmallMovesAddUpAsOneAndStopAtTheLimit) {
    Camera steps = atStart();
    for (int i = 0; i < 100; ++i) {
        lookByPointer(steps, 3, -1);
    }
    // 100 * 3 * 0.004 = 1.2 and 100 * 0.004 = 0.4. The tolerance covers the rounding of a hundred
    // separate additions.
    EXPECT_NEAR(yaw(steps), 1.2f, 1e-5f);
    EXPECT_NEAR(pitch(steps), 0.4f, 1e-5f);
    for (int i = 0; i < 1000; ++i) {
        lookByPointer(steps, 0, -1);
    }
    // The second loop alone would add 4, so most of its moves meet the limit; the pitch must rest
    // at exactly 1.5 without creeping past it.
    EXPECT_EQ(pitch(steps), 1.5f);
}

} // namespace
