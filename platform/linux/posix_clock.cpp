// GetTickCount and the performance counter over CLOCK_MONOTONIC.
#include "platform/linux/posix_clock.h"
#include "platform/winapi.h"

#include <ctime>

namespace {

// Both public clocks derive from monotonicNanoseconds: GetTickCount rounds it down to whole timer
// periods, while the performance counter reports it unchanged.
constexpr std::int64_t timerPeriodNs = 15'625'000; // 1/64 s
constexpr std::int64_t timerPeriodUs = 15'625;

} // namespace

std::uint32_t tickFromNanoseconds(std::int64_t nanoseconds) {
    // Division drops the unfinished period: 50 ms holds 3 periods, 46875 us, and gives tick 46.
    const std::int64_t periods = nanoseconds / timerPeriodNs;
    return std::uint32_t(periods * timerPeriodUs / 1000); // wraps like a 32-bit tick
}

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::uint32_t GetTickCount() {
    return tickFromNanoseconds(monotonicNanoseconds());
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return false;
    // Counts are nanoseconds, which the fixed frequency of 1'000'000'000 below has to match.
    count->QuadPart = monotonicNanoseconds();
    return true;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return false;
    frequency->QuadPart = 1'000'000'000;
    return true;
}
