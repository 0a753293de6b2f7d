// Running independent jobs on the bake's threads.
#pragma once

#include "tools/bake/core/bake_context.h"

#include <cstddef>
#include <functional>

// The threads to use for a request: 0 means one per processor.
int threadCount(int requested);

// Calls job(k) for every k in [0, count), on up to the context's threads (its workers and the
// caller), and returns when all are done. Jobs must not depend on each other or on their
// order. A job that throws stops the jobs not yet begun, and the first exception is thrown
// here.
void parallelFor(std::size_t count, const BakeContext& context,
                 const std::function<void(std::size_t)>& job);
