// GetTickCount and the performance counter over CLOCK_MONOTONIC.
#include "platform/linux/posix_clock.h"
#include "platform/timer_tick.h"
#include "platform/winapi.h"

#include <ctime>

namespace {

// The tick count and the performance counter both come from one monotonic nanosecond reading, so
// setting the wall clock does not make them jump.
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

} // namespace

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widening before the multiplication keeps it in 64 bits; 2 s and 5 ns give 2,000,000,005.
    return std::int64_t(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

std::uint32_t GetTickCount() {
    return tickFromCounter(monotonicNanoseconds(), nanosecondsPerSecond);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return false;
    count->QuadPart = monotonicNanoseconds();
    return true;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return false;
    frequency->QuadPart = nanosecondsPerSecond;
    return true;
}
