/*
 * Prints the figures of finished bakes to standard output, working out rates and shares on the
 * way. The functions share no state; printSpeedUp needs the one-thread seconds that
 * bakeOnOneThreadFirst returns.
 */
#include "tools/bake/commands/bench_print.h"

#include "tools/bake/core/parallel.h"
#include "tools/bake/core/peak_memory.h"

#include <cstdio>

void printStageTimes(const StageTimes& times, int threads) {
    for (const StageTimes::Stage& stage : times.stages())
        std::printf("%s %.3f s, ", stage.name.c_str(), stage.seconds);
    std::printf("total %.3f s\n", times.total());
    // On one thread the share is 100% by definition, so serialShare is not asked.
    std::printf("%.1f%% of the wall time on one thread\n",
                100 * (threadCount(threads) == 1 ? 1.0 : times.serialShare()));
}

void printLightFigures(const LightFigures& light) {
    // A stage without measured time gets a rate of 0, not a division by zero; 5,000,000 rays in 2
    // s give 2.5.
    const auto rate = [](long long rays, double seconds) {
        return seconds > 0 ? rays / seconds / 1e6 : 0.0;
    };
    std::printf("light stages:");
    for (const LightFigures::Stage& stage : light.stages)
        if (stage.rays > 0)
            std::printf(" %s %.2f M rays %.3f s %.1f Mrays/s;", stage.name.c_str(),
                        stage.rays / 1e6, stage.seconds, rate(stage.rays, stage.seconds));
        else
            std::printf(" %s %.3f s;", stage.name.c_str(), stage.seconds);
    std::printf("\nrays: %lld in %.3f s, %.1f Mrays/s\n", light.rays, light.seconds,
                rate(light.rays, light.seconds));
    std::printf("peak memory %.0f MB\n", peakMemoryBytes() / 1e6);
}

// 12 s on one thread against 3 s prints 4.00.
void printSpeedUp(double oneThread, double seconds, int threads) {
    std::printf("%d threads: %.2f times as fast as 1 thread\n", threadCount(threads),
                oneThread / seconds);
}
