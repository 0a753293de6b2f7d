#include "app/frame_timer.h"
#include "tests/support/built_for.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// One source of time for both clocks: the tick is its milliseconds modulo 2^32, the counter its
// counts at `frequencyValue` per second. Each reading can move time on by a set amount.
struct FakeClock final : Clock {
    std::uint64_t nowMs = 0;
    std::int64_t frequencyValue = 10'000'000;
    std::uint64_t msPerTickRead = 0;
    std::int64_t extraCountsPerRead = 0; // counter drift of its own, per reading
    std::int64_t drift = 0;
    int counterReads = 0;
    int tickReads = 0;

    std::uint32_t tickCount() override {
        ++tickReads;
        const auto tick = static_cast<std::uint32_t>(nowMs);
        nowMs += msPerTickRead;
        return tick;
    }
    std::int64_t counter() override {
        ++counterReads;
        const std::int64_t value =
            static_cast<std::int64_t>(nowMs) * (frequencyValue / 1000) + drift;
        drift += extraCountsPerRead;
        return value;
    }
    std::int64_t frequency() override { return frequencyValue; }
};

// Runs passes, moving time on by `ms` before each.
void runPasses(FrameTimer& timer, FakeClock& clock, int passes, std::uint64_t ms) {
    for (int i = 0; i < passes; ++i) {
        clock.nowMs += ms;
        updateFrameTimer(timer, clock);
    }
}

TEST(FrameTimeFactor, RoundsTenthsOfTheFrameTimeTiesToEven) {
    const struct {
        std::int32_t frameTime, factor;
    } cases[] = {{0, 0},  {4, 0},  {5, 0},  {6, 1},  {14, 1},     {15, 2},    {16, 2},
                 {25, 2}, {35, 4}, {45, 4}, {46, 5}, {1000, 100}, {5016, 502}};
    for (const auto& c : cases) {
        FrameTimer timer;
        timer.frameTime = c.frameTime;
        EXPECT_EQ(frameTimeFactor(timer), c.factor) << "frameTime " << c.frameTime;
    }
}

TEST(FrameTimer, FirstPassInitialisesAndMeasuresFromTheSameMoment) {
    FrameTimer timer;
    timer.fps = 99; // whatever was there, the sampler starts from 0
    FakeClock clock;
    clock.nowMs = 123456;
    updateFrameTimer(timer, clock);
    EXPECT_TRUE(timer.fpsCounter.initialized);
    EXPECT_EQ(timer.fpsCounter.framesPerSample, 60);
    EXPECT_EQ(timer.fpsCounter.frequency, 10'000'000);
    EXPECT_EQ(timer.fpsCounter.frameCount, 1);
    EXPECT_EQ(timer.fpsCounter.sampleStart, 123456LL * 10'000);
    EXPECT_EQ(timer.frameTime, 0);
    EXPECT_EQ(timer.lastTick, 123456);
    EXPECT_EQ(timer.fps, 0);
}

TEST(FrameTimer, FpsIsZeroUntilTheSixtiethPassComputesIt) {
    FrameTimer timer;
    FakeClock clock;
    for (int pass = 1; pass <= 59; ++pass) {
        clock.nowMs += 16;
        updateFrameTimer(timer, clock);
        ASSERT_EQ(timer.fps, 0) << "pass " << pass;
        ASSERT_EQ(timer.fpsCounter.frameCount, pass);
        // The first pass measures from the initialisation a moment earlier in the same call.
        ASSERT_EQ(timer.frameTime, pass == 1 ? 0 : 16);
    }
    EXPECT_EQ(clock.counterReads, 1); // only the start of the sample so far
    clock.nowMs += 16;
    updateFrameTimer(timer, clock);
    // The sample started in pass 1: 60 passes over 59 intervals of 16 ms.
    EXPECT_DOUBLE_EQ(timer.fps, 60 / 0.944);
    EXPECT_EQ(timer.fpsCounter.frameCount, 0);
    EXPECT_EQ(clock.counterReads, 3);

    // It keeps its value in between, and the next sample spans 60 whole passes.
    runPasses(timer, clock, 59, 10);
    EXPECT_DOUBLE_EQ(timer.fps, 60 / 0.944);
    runPasses(timer, clock, 1, 10);
    EXPECT_DOUBLE_EQ(timer.fps, 100);
}

TEST(FrameTimer, TenMillionCountsPerSecondAndFiveMillionApartGive120) {
    FrameTimer timer;
    FakeClock clock;
    clock.nowMs = 1000;
    updateFrameTimer(timer, clock); // sample starts at 10,000,000
    clock.nowMs = 1500;             // 5,000,000 counts later
    runPasses(timer, clock, 59, 0);
    EXPECT_EQ(timer.fpsCounter.sampleEnd, 15'000'000);
    EXPECT_DOUBLE_EQ(timer.fps, 120);
}

TEST(FrameTimer, TheMomentBetweenTheTwoReadingsBelongsToNoMeasurement) {
    FrameTimer timer;
    FakeClock clock;
    clock.msPerTickRead = 1; // every tick reading moves time on by 1 ms
    clock.extraCountsPerRead = 7;
    runPasses(timer, clock, 60, 0);
    // The start of the first frame time, then two readings in every pass.
    EXPECT_EQ(clock.tickReads, 1 + 2 * 60);
    // Pass k reads the tick twice: the second reading is 1 ms after the first, and the first
    // reading of the next pass 1 ms after that: each frame time is 1, not 2.
    EXPECT_EQ(timer.frameTime, 1);
    // Sample end and the next start are two separate readings of the counter.
    EXPECT_EQ(timer.fpsCounter.sampleStart - timer.fpsCounter.sampleEnd, 7);
}

TEST(FrameTimer, APauseIsMeasuredWholeAndLowersItsSample) {
    FrameTimer timer;
    FakeClock clock;
    runPasses(timer, clock, 60, 16);
    const double steady = timer.fps;
    runPasses(timer, clock, 30, 16);
    clock.nowMs += 5000; // the loop held up, for instance by the popup menu
    runPasses(timer, clock, 1, 16);
    EXPECT_EQ(timer.frameTime, 5016);
    EXPECT_EQ(frameTimeFactor(timer), 502);
    runPasses(timer, clock, 29, 16);
    EXPECT_DOUBLE_EQ(timer.fps, 60 / (0.96 + 5.0));
    EXPECT_LT(timer.fps, steady);
    runPasses(timer, clock, 1, 16);
    EXPECT_EQ(timer.frameTime, 16);
}

TEST(FrameTimer, FrameTimeStaysSmallAcrossTheTickWrapAndSignChange) {
    for (const std::uint64_t start : {std::uint64_t{1} << 31, std::uint64_t{1} << 32}) {
        FrameTimer timer;
        FakeClock clock;
        clock.nowMs = start - 40;
        updateFrameTimer(timer, clock);
        for (int i = 0; i < 6; ++i) {
            clock.nowMs += 15 + i % 2;
            updateFrameTimer(timer, clock);
            ASSERT_EQ(timer.frameTime, 15 + i % 2) << "start " << start << " pass " << i;
        }
        EXPECT_EQ(static_cast<std::uint32_t>(timer.lastTick),
                  static_cast<std::uint32_t>(clock.nowMs));
    }
}

TEST(FrameTimer, NoCounterOrNoIntervalKeepsThePreviousFps) {
    {
        FrameTimer timer;
        FakeClock clock;
        clock.frequencyValue = 0; // no high-resolution counter: every reading 0
        runPasses(timer, clock, 120, 16);
        EXPECT_EQ(timer.fps, 0);
        EXPECT_EQ(timer.fpsCounter.frameCount, 0);
    }
    {
        FrameTimer timer;
        FakeClock clock;
        runPasses(timer, clock, 60, 16);
        const double measured = timer.fps;
        ASSERT_GT(measured, 0);
        runPasses(timer, clock, 60, 0); // a sample whose two readings are equal
        EXPECT_EQ(timer.fps, measured);
        EXPECT_TRUE(std::isfinite(timer.fps));
        runPasses(timer, clock, 60, 10);
        EXPECT_DOUBLE_EQ(timer.fps, 100);
    }
}

TEST(FrameTimer, SystemClockTicksInTimerStepsOnBothSystems) {
    Clock& clock = systemClock();
    EXPECT_EQ(&clock, &systemClock());
    ASSERT_GT(clock.frequency(), 0);
    if (!builtForWindows) {
        EXPECT_EQ(clock.frequency(), 1'000'000'000); // CLOCK_MONOTONIC's nanoseconds
    }
    const std::int64_t first = clock.counter();
    // Wait (bounded) for the tick to move on: it moves in whole periods of the 64 Hz timer,
    // never by the 1 ms that a system's own tick may step by.
    const std::uint32_t tick = clock.tickCount();
    std::uint32_t next = tick;
    for (int i = 0; i < 100'000'000 && next == tick; ++i) {
        next = clock.tickCount();
    }
    EXPECT_GE(next - tick, 15u);
    EXPECT_LT(next - tick, 1000u);
    EXPECT_GT(clock.counter(), first);
}

} // namespace
