// The lines of --bench and --compare that both kinds of bake print alike.
#pragma once

#include "tools/bake/core/parallel.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/light/light_figures.h"

#include <cstdio>

// Each stage's seconds and the total, then the share of the wall time on one thread.
void printStageTimes(const StageTimes& times, int threads);

// Each light stage's rays and time, "rays: N in S s, R Mrays/s" for the whole light stage,
// and the process's peak memory.
void printLightFigures(const LightFigures& light);

// --compare's first half: the bake on one thread, its figures printed, before the bake on
// `threads` that follows. Returns that bake's seconds, 0 without --compare.
template <typename Bake, typename Print>
double bakeOnOneThreadFirst(bool compare, int threads, const Bake& bake, const Print& print) {
    if (!compare)
        return 0;
    std::printf("-- on 1 thread\n");
    std::fflush(stdout);
    const auto baked = bake(1);
    print(baked, 1);
    std::printf("-- on %d threads\n", threadCount(threads));
    std::fflush(stdout);
    return baked.timings.total();
}

// --compare's last line: how many times as fast the bake of `seconds` on `threads` was.
void printSpeedUp(double oneThread, double seconds, int threads);
