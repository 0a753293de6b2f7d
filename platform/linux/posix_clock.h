// The millisecond tick and the performance counter, from CLOCK_MONOTONIC.
#pragma once

#include <cstdint>

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t monotonicNanoseconds();
