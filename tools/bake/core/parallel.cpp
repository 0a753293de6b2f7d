/*
 * Turns a thread request into a count and hands parallel loops to the context's Workers.
 */
#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <thread>

int threadCount(int requested) {
    int n = requested > 0 ? requested : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which becomes 1 here.
    return std::clamp(n, 1, 64);
}

void parallelFor(std::size_t count, const BakeContext& context,
                 const std::function<void(std::size_t)>& job) {
    context.workers->run(count, context.threads, job);
}
