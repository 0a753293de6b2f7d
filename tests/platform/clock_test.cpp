// The Linux layer's millisecond tick and performance counter, read live.
#include "platform/linux/posix_clock.h"
#include "platform/winapi.h"

#include <gtest/gtest.h>

namespace {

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
