// A held key moves the camera as far per second whatever the frame rate and the system's tick.
#include "app/frame_timer.h"
#include "platform/keys.h"
#include "render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// A performance counter at Windows' 10 MHz, read by a main loop of a given pass rate; the tick
// is the frame timer's own, made from the counter.
struct PassClock : Clock {
    std::int64_t now = 0;
    std::int64_t frequency() override { return 10'000'000; }
    std::int64_t counter() override { return now; }
};

// The same loop where the tick is a system's millisecond count that steps by 1 ms, as Wine's
// GetTickCount does.
struct MillisecondTickClock final : PassClock {
    std::uint32_t tickCount() override { return std::uint32_t(now / 10'000); }
};

struct Walk {
    double forward = 0; // along the start yaw
    float yaw = 0, pitch = 0, height = 0;
};

// One second of passes with the keys held, from rest at the origin looking along +x.
Walk holdForOneSecond(PassClock& clock, int passesPerSecond, std::initializer_list<int> held) {
    KeyTable keys{};
    for (int key : held)
        keys[key] = 1;
    FrameTimer timer;
    Camera camera;
    const std::int64_t step = clock.frequency() / passesPerSecond;
    for (int pass = 0; pass < passesPerSecond; ++pass) {
        clock.now += step;
        updateFrameTimer(timer, clock);
        stepCamera(camera, keys, frameTimeFactor(timer));
    }
    return {camera.camPos[0], camera.camRot[1], camera.camRot[0], camera.camPos[1]};
}

TEST(HeldKeyPace, TheSameDistancePerSecondAtAnyPassRate) {
    // A loop of 64 passes a second sees one timer period each pass; faster loops see most
    // passes measure 0 ms and a whole period now and then, which must come to the same.
    PassClock reference;
    const Walk forward = holdForOneSecond(reference, 64, {'W'});
    const Walk turn = holdForOneSecond(reference, 64, {'D'});
    const Walk look = holdForOneSecond(reference, 64, {'Q'});
    const Walk rise = holdForOneSecond(reference, 64, {vkPrior});
    ASSERT_GT(forward.forward, 500);
    ASSERT_GT(turn.yaw, 5);
    ASSERT_GT(look.pitch, 1);
    ASSERT_GT(rise.height, 150);
    for (const int rate : {60, 200, 800, 2000}) {
        PassClock clock;
        EXPECT_NEAR(holdForOneSecond(clock, rate, {'W'}).forward, forward.forward,
                    0.05 * forward.forward)
            << rate << " passes a second";
        EXPECT_NEAR(holdForOneSecond(clock, rate, {'D'}).yaw, turn.yaw, 0.05 * turn.yaw) << rate;
        EXPECT_NEAR(holdForOneSecond(clock, rate, {'Q'}).pitch, look.pitch, 0.05 * look.pitch)
            << rate;
        EXPECT_NEAR(holdForOneSecond(clock, rate, {vkPrior}).height, rise.height,
                    0.05 * rise.height)
            << rate;
    }
}

TEST(HeldKeyPace, AMillisecondTickWouldLeaveAFastLoopStanding) {
    // Why the tick is the counter's: fed a 1 ms tick at 800 passes a second, every frame time
    // is 1 or 2 ms, the camera's factor 0, and no key does anything.
    MillisecondTickClock wine;
    EXPECT_EQ(holdForOneSecond(wine, 800, {'W'}).forward, 0);
    EXPECT_EQ(holdForOneSecond(wine, 800, {vkPrior}).height, 0);
    PassClock counter;
    EXPECT_GT(holdForOneSecond(counter, 800, {'W'}).forward, 500);
}

} // namespace
