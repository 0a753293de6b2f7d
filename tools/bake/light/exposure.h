// The exposure of a lightmap: lit surfaces scaled so that all but a few stay below white.
#pragma once

#include "tools/bake/core/bake_context.h"
#include <span>

// Lit surfaces are exposed so that all but this share of them stay below white.
constexpr float exposurePercentile = 0.98f;
constexpr float exposureTarget = 0.92f;

// The factor for light whose surfaces have these brightnesses (a negative one is left out, as
// an emitter is): exposureTarget over the value at exposurePercentile of the rest, where that
// is brighter than the target, else 1. Found on all threads, the same for any thread count.
float exposureFor(std::span<const float> brightness, const BakeContext& context);
