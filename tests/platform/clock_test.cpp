// The millisecond tick and the performance counter.
#include "platform/linux/posix_clock.h"
#include "platform/winapi.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks that the millisecond tick advances in timer periods of 15.625 ms with the fraction cut
// off, and that the performance counter counts nanoseconds. The arithmetic is tested on fixed
// inputs to tickFromNanoseconds, then on the running clock through GetTickCount. The live tests
// busy-wait on monotonicNanoseconds as their measure of elapsed time.
TEST(Tick, FollowsTheSixtyFourHertzTimer) {
    struct Case {
        std::int64_t ns;
        std::uint32_t ms;
    } cases[] = {
        {0, 0},
        {15'624'999, 0},
        {15'625'000, 15},      // 1 period = 15.625 ms
        {31'250'000, 31},      // 2 periods = 31.25 ms
        {46'875'000, 46},      // 3 periods = 46.875 ms
        {62'500'000, 62},      // 4 periods = 62.5 ms
        {1'000'000'000, 1000}, // 64 periods
        {1'015'624'999, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tickFromNanoseconds(c.ns), c.ms) << c.ns << " ns";
}

TEST(Tick, SuccessiveValuesDifferBy15Or16) {
    // Eight periods make exactly 125 ms, so the steps repeat as 15, 16, 15, 16, 16, 15, 16, 16.
    std::set<std::uint32_t> steps;
    for (std::int64_t period = 1; period < 640; ++period) {
        const std::uint32_t before = tickFromNanoseconds((period - 1) * 15'625'000);
        const std::uint32_t after = tickFromNanoseconds(period * 15'625'000);
        steps.insert(after - before);
    }
    EXPECT_EQ(steps, (std::set<std::uint32_t>{15, 16}));
}

TEST(Tick, WrapsAsA32BitCount) {
    // 2^32 ms after the start, the tick is back near 0.
    const std::int64_t wrap = std::int64_t(4'294'967'296) * 1'000'000;
    // The wrap is not on a period boundary: at exactly 2^32 ms the last full period ended at
    // 4294967281, just below the wrap. The extra 20 ms reaches the period ending at 4294967312.5,
    // which wraps to 16.
    EXPECT_LT(tickFromNanoseconds(wrap + 20'000'000), 100U);
}

TEST(Tick, LiveTickIsMonotonicInTimerSteps) {
    std::uint32_t previous = GetTickCount();
    int changes = 0;
    const std::int64_t end = monotonicNanoseconds() + 200'000'000;
    while (monotonicNanoseconds() < end) {
        const std::uint32_t now = GetTickCount();
        ASSERT_GE(now, previous);
        if (now != previous) {
            const std::uint32_t step = now - previous;
            // A step of 30 or more is several timer periods seen at once (the test was
            // preempted); never a step of 1 to 14.
            EXPECT_TRUE(step == 15 || step == 16 || step >= 30) << step;
            // Counts single-period steps. The 200 ms hold about 12 of them, so asking for 5 leaves
            // room for preemption.
            changes += step <= 16;
        }
        previous = now;
    }
    EXPECT_GE(changes, 5) << "the tick advances about every 15.6 ms";
}

TEST(PerformanceCounter, CountsNanosecondsMonotonically) {
    LARGE_INTEGER frequency{}, first{}, second{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1'000'000'000);
    ASSERT_TRUE(QueryPerformanceCounter(&first));
    const std::int64_t mark = monotonicNanoseconds();
    while (monotonicNanoseconds() - mark < 2'000'000)
        ;
    ASSERT_TRUE(QueryPerformanceCounter(&second));
    // The first reading precedes the mark and the second follows the wait, so the difference must
    // contain the whole 2 ms.
    EXPECT_GE(second.QuadPart - first.QuadPart, 2'000'000);
    EXPECT_LT(second.QuadPart - first.QuadPart, 2'000'000'000);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

} // namespace
