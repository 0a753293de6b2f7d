/*
 * Asks Windows for this process's peak working set, which it already gives in bytes.
 */
#include "tools/bake/core/peak_memory.h"

#include <windows.h>

#include <psapi.h>

long long peakMemoryBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return static_cast<long long>(counters.PeakWorkingSetSize);
}
