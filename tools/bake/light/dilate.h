// Filling the lumels around and between a chart's baked lumels with the chart's own light.
#pragma once

#include "tools/bake/charts/atlas_pack.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/light/lightmap_texels.h"

// Each runs on the context's threads; the result does not depend on their number.

// Grows every chart's baked lumels over the rest of its padded rectangle, one ring per pass,
// each new lumel the mean of its already-set neighbours; lumels of other charts are never read.
void dilateCharts(LightmapTexels& texels, const std::vector<ChartRect>& charts,
                  const BakeContext& context = {});

// Gives lumels outside every chart the mean light of the atlas, so the smallest mipmaps are not
// darkened by empty space.
void fillUnused(LightmapTexels& texels, const BakeContext& context = {});

// The stored lightmap bytes (r, g, b per lumel, rows from t = 0): light is clamped at 1 and
// gamma-encoded so that the viewer's modulation gives visible shadows that are not black; for
// a lightmap drawn times `scale`, through lightmapByte's tone curve.
std::vector<std::uint8_t> encodeLightmap(const LightmapTexels& texels,
                                         const BakeContext& context = {}, int scale = 1);
