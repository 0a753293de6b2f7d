// The 64 Hz tick made from a performance counter, the same on both systems.
#include "platform/timer_tick.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr std::int64_t linuxFrequency = 1'000'000'000; // CLOCK_MONOTONIC's nanoseconds
constexpr std::int64_t windowsFrequency = 10'000'000;  // the counter of Windows and Wine

TEST(TimerTick, FollowsTheSixtyFourHertzTimerAtEitherFrequency) {
    struct Case {
        std::int64_t ns;
        std::uint32_t ms;
    } cases[] = {
        {0, 0},
        {15'624'900, 0},
        {15'625'000, 15},      // 1 period = 15.625 ms
        {31'250'000, 31},      // 2 periods = 31.25 ms
        {46'875'000, 46},      // 3 periods = 46.875 ms
        {62'500'000, 62},      // 4 periods = 62.5 ms
        {1'000'000'000, 1000}, // 64 periods
        {1'015'624'900, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tickFromCounter(c.ns, linuxFrequency), c.ms) << c.ns << " ns";
        EXPECT_EQ(tickFromCounter(c.ns / 100, windowsFrequency), c.ms) << c.ns << " ns";
    }
}

TEST(TimerTick, SuccessiveValuesDifferBy15Or16) {
    std::set<std::uint32_t> steps;
    std::uint32_t before = 0;
    // A reading every 0.1 ms for 10 s: the tick never moves by 1 to 14.
    for (std::int64_t count = 0; count < 100'000'000; count += 1000) {
        const std::uint32_t now = tickFromCounter(count, windowsFrequency);
        if (now != before)
            steps.insert(now - before);
        before = now;
    }
    EXPECT_EQ(steps, (std::set<std::uint32_t>{15, 16}));
}

TEST(TimerTick, WrapsAsA32BitCount) {
    // 2^32 ms after the start, the tick is back near 0.
    const std::int64_t wrap = std::int64_t(4'294'967'296) * 1'000'000;
    EXPECT_LT(tickFromCounter(wrap + 20'000'000, linuxFrequency), 100U);
    EXPECT_LT(tickFromCounter((wrap + 20'000'000) / 100, windowsFrequency), 100U);
}

TEST(TimerTick, ACounterWithoutAFrequencyGivesZero) {
    EXPECT_EQ(tickFromCounter(0, 0), 0U);
    EXPECT_EQ(tickFromCounter(123456, 0), 0U);
}

} // namespace
