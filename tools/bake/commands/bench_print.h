// The lines of --bench that both kinds of bake print alike.
#pragma once

#include "tools/bake/core/timing.h"
#include "tools/bake/light/light_figures.h"

// Each stage's seconds and the total, then the share of the wall time on one thread.
void printStageTimes(const StageTimes& times, int threads);

// Each light stage's rays and time, "rays: N in S s, R Mrays/s" for the whole light stage,
// and the process's peak memory.
void printLightFigures(const LightFigures& light);
