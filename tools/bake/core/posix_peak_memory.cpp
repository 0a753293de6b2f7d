/*
 * Asks getrusage for this process's peak resident set and converts it to bytes.
 */
#include "tools/bake/core/peak_memory.h"

#include <sys/resource.h>

long long peakMemoryBytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return static_cast<long long>(usage.ru_maxrss) * 1024; // Linux counts kilobytes
}
