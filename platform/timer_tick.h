// The millisecond tick of a 64 Hz system timer, made from a performance counter reading.
#pragma once

#include <cstdint>

// Whole periods of the timer (15.625 ms) since the counter's start, in milliseconds: successive
// values differ by 15 or 16, as Windows' tick does on its own timer, and wrap as a 32-bit
// count. 0 for a counter without a frequency.
std::uint32_t tickFromCounter(std::int64_t count, std::int64_t frequency);
