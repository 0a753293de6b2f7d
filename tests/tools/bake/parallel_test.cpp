// Parallel loops: every job once on any thread count, and a job's failure the caller's.
#include "tools/bake/core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

TEST(Parallel, EveryJobRunsOnceOnAnyThreadCount) {
    for (int threads : {1, 3, 0})
        for (std::size_t count : {0u, 1u, 5u, 1000u}) {
            std::vector<std::atomic<int>> runs(count);
            parallelFor(count, threads, [&](std::size_t k) { ++runs[k]; });
            for (std::size_t k = 0; k < count; ++k)
                EXPECT_EQ(runs[k], 1) << threads << " threads, job " << k << " of " << count;
        }
}

TEST(Parallel, AJobThatThrowsStopsTheRestAndTheCallerCatchesIt) {
    for (int threads : {1, 4}) {
        std::atomic<int> begun{0};
        EXPECT_THROW(parallelFor(100000, threads,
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
    }
}
