// Frame time from the millisecond tick; frame rate over samples of 60 passes.
#pragma once

#include <cstdint>

struct FpsCounter {
    std::int32_t framesPerSample = 0;
    std::int32_t frameCount = 0;
    std::int64_t sampleStart = 0;
    std::int64_t sampleEnd = 0;
    std::int64_t frequency = 0;
    bool initialized = false;
};

struct FrameTimer {
    double fps = 0;
    std::int32_t lastTick = 0;
    std::int32_t frameTime = 0;
    FpsCounter fpsCounter;
};

// The clocks the timer reads; the system's by default, fakes in tests. The tick is the
// counter's, in the steps of a 64 Hz system timer, on both systems: Windows' own tick can step
// by 1 ms (under Wine it does), and then every pass of a loop faster than 200 a second measures
// a frame time that the camera rounds to 0, so a held key never moves it.
struct Clock {
    virtual std::uint32_t tickCount();
    virtual std::int64_t counter() = 0;
    virtual std::int64_t frequency() = 0;

  protected:
    ~Clock() = default;
};
Clock& systemClock();

void updateFrameTimer(FrameTimer& timer, Clock& clock = systemClock());
std::int32_t frameTimeFactor(const FrameTimer& timer);
