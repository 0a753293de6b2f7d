#include "app/frame_timer.h"

#include "platform/timer_tick.h"
#include "platform/winapi.h"

#include <cmath>

namespace {

// The platform's performance counter, whose frequency is fixed at system start.
struct SystemClock final : Clock {
    std::int64_t counter() override {
        LARGE_INTEGER count{};
        QueryPerformanceCounter(&count);
        return count.QuadPart;
    }
    std::int64_t frequency() override { return frequency_; }

  private:
    std::int64_t frequency_ = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }();
};

// Milliseconds from one tick reading to the next, taken modulo 2^32 so that the wrap of the
// tick count and its change of sign as an int32 still give the small elapsed time.
std::int32_t ticksBetween(std::int32_t earlier, std::uint32_t later) {
    return static_cast<std::int32_t>(later - static_cast<std::uint32_t>(earlier));
}

} // namespace

std::uint32_t Clock::tickCount() {
    return tickFromCounter(counter(), frequency());
}

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

void updateFrameTimer(FrameTimer& timer, Clock& clock) {
    FpsCounter& counter = timer.fpsCounter;
    if (!counter.initialized) {
        counter.framesPerSample = 60;
        counter.frequency = clock.frequency();
        counter.frameCount = 0;
        timer.fps = 0;
        counter.sampleStart = clock.counter();
        timer.lastTick = static_cast<std::int32_t>(clock.tickCount());
        counter.initialized = true;
    }

    ++counter.frameCount;

    // Two readings: a tick between them belongs to neither frame time.
    timer.frameTime = ticksBetween(timer.lastTick, clock.tickCount());
    timer.lastTick = static_cast<std::int32_t>(clock.tickCount());

    if (counter.frameCount >= counter.framesPerSample) {
        counter.sampleEnd = clock.counter();
        const std::int64_t length = counter.sampleEnd - counter.sampleStart;
        // Without a counter (frequency 0) or without a measurable interval the sample says
        // nothing, and the last rate stays shown rather than an infinity or a NaN.
        if (counter.frequency > 0 && length > 0) {
            timer.fps = static_cast<double>(counter.framesPerSample) *
                        static_cast<double>(counter.frequency) / static_cast<double>(length);
        }
        counter.sampleStart = clock.counter();
        counter.frameCount = 0;
    }
}

std::int32_t frameTimeFactor(const FrameTimer& timer) {
    const double tenths = static_cast<double>(timer.frameTime) / 10.0;
    // Nearest integer, a tie going to the even one, whatever the rounding mode.
    const double below = std::floor(tenths);
    const double rest = tenths - below;
    double rounded = below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) {
        rounded = below + 1.0;
    }
    return static_cast<std::int32_t>(rounded);
}
