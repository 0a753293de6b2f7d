#include "platform/timer_tick.h"

namespace {

constexpr std::int64_t timerHz = 64;

} // namespace

std::uint32_t tickFromCounter(std::int64_t count, std::int64_t frequency) {
    if (frequency <= 0 || count < 0)
        return 0;
    // Split so that a counter of any frequency runs for centuries before the product overflows.
    const std::int64_t periods =
        count / frequency * timerHz + count % frequency * timerHz / frequency;
    // 15.625 ms a period: 15 ms and five eighths.
    const std::int64_t milliseconds = periods * 15 + periods * 5 / 8;
    return static_cast<std::uint32_t>(milliseconds); // wraps like a 32-bit tick
}
