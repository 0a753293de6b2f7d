// How much memory the baker has held at most, for --bench.
#pragma once

// Bytes of the largest resident set of this process so far, 0 where the system does not tell.
long long peakMemoryBytes();
