// Making a model's lightmap agree along the borders where its charts meet, so that a
// shadow or a gradient runs across a chart border without a step.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/light/lightmap_texels.h"

// Finds the edges along which two charts meet, facing within about 25 degrees of each other
// (whole shared edges or parts of longer ones), and moves the lumels around each such edge,
// dilated ones included, until the light drawn on its two sides agrees. Lumels of other charts
// are never changed. The result does not depend on the number of threads.
void stitchSeams(LightmapTexels& texels, const std::vector<MeshTriangle>& triangles,
                 const MeshCharts& charts, const BakeContext& context = {});
