// The millisecond tick and the performance counter, from CLOCK_MONOTONIC.
#pragma once

#include <cstdint>

// The tick for a monotonic time in nanoseconds: whole periods of a 64 Hz timer
// (15.625 ms) in milliseconds, so successive values differ by 15 or 16.
std::uint32_t tickFromNanoseconds(std::int64_t nanoseconds);

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t monotonicNanoseconds();
