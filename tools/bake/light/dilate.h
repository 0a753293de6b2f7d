// Filling the lumels around and between a chart's baked lumels with the chart's own light.
#pragma once

#include "tools/bake/light/lightmap_bake.h"

// Each runs on `threads` threads (0: one per processor); the result does not depend on it.

// Grows every chart's baked lumels over the rest of its padded rectangle, one ring per pass,
// each new lumel the mean of its already-set neighbours; lumels of other charts are never read.
void dilateCharts(LightmapTexels& texels, const AtlasLayout& atlas, int threads = 0);

// Gives lumels outside every chart the mean light of the atlas, so the smallest mipmaps are not
// darkened by empty space.
void fillUnused(LightmapTexels& texels, int threads = 0);

// The stored lightmap bytes (r, g, b per lumel, rows from t = 0): light is clamped at 1 and
// gamma-encoded so that the viewer's modulation gives visible shadows that are not black; for
// a lightmap drawn times `scale`, through lightmapByte's tone curve.
std::vector<std::uint8_t> encodeLightmap(const LightmapTexels& texels, int threads = 0,
                                         int scale = 1);
