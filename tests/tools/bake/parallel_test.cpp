// Parallel loops: every job once on any thread count, and a job's failure the caller's.
#include "tools/bake/core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

TEST(Parallel, EveryJobRunsOnceOnAnyThreadCount) {
    for (int threads : {1, 3, 0}) {
        const BakeContext context(threads); // its threads serve each loop in turn
        for (std::size_t count : {0u, 1u, 5u, 1000u, 5u}) {
            std::vector<std::atomic<int>> runs(count);
            parallelFor(count, context, [&](std::size_t k) { ++runs[k]; });
            for (std::size_t k = 0; k < count; ++k)
                EXPECT_EQ(runs[k], 1) << threads << " threads, job " << k << " of " << count;
        }
    }
}

// A loop begun inside a job of another on the same threads runs on its caller: no job waits for
// threads that are all busy with the outer loop.
TEST(Parallel, ALoopInsideAJobRunsEveryJobOnce) {
    const BakeContext context(4);
    std::vector<std::atomic<int>> runs(64 * 64);
    parallelFor(64, context, [&](std::size_t i) {
        parallelFor(64, context, [&](std::size_t j) { ++runs[i * 64 + j]; });
    });
    for (std::size_t k = 0; k < runs.size(); ++k)
        EXPECT_EQ(runs[k], 1) << "job " << k;
}

TEST(Parallel, AJobThatThrowsStopsTheRestAndTheCallerCatchesIt) {
    for (int threads : {1, 4}) {
        const BakeContext context(threads);
        std::atomic<int> begun{0};
        EXPECT_THROW(parallelFor(100000, context,
                                 [&](std::size_t k) {
                                     ++begun;
                                     if (k == 10)
                                         throw std::bad_alloc();
                                 }),
                     std::bad_alloc)
            << threads << " threads";
        if (threads == 1) {
            EXPECT_EQ(begun, 11) << "jobs not yet begun are left";
        }
        // The threads stay for the next loop.
        std::atomic<int> after{0};
        parallelFor(1000, context, [&](std::size_t) { ++after; });
        EXPECT_EQ(after, 1000) << threads << " threads";
    }
}
