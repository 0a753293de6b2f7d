// Lightmap coordinates for a model that brings no charts of its own: charts grown over the mesh,
// flattened, packed.
#pragma once

#include "tools/bake/charts/atlas_pack.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/model/model.h"

#include <array>
#include <vector>

// Lumels around each chart's own lumels that belong to it alone, for dilation and filtering;
// a chart of fewer than four lumels across has one (tightPadding).
constexpr int meshChartPadding = 2;

struct ChartOptions {
    float lumelSize = 0; // viewer units per lumel; 0 chooses it from the surface area
    int maxAtlasSize = 8192;
};

struct MeshCharts {
    int width = 0, height = 0;
    float lumelSize = 0;
    int chartCount = 0;
    double fill = 0; // share of the atlas inside padded charts
    // Per input triangle: lightmap coordinates in [0, 1], t = 0 at the first stored row.
    std::vector<std::array<Vec2, 3>> uv;
    std::vector<int> chart; // per input triangle
    // Per chart: its padded rectangle in lumels; only the chart's triangles touch its lumels.
    std::vector<ChartRect> rects;
};

// Throws std::runtime_error with the reason when the charts cannot fit the largest atlas.
// The charts do not depend on the context's threads.
MeshCharts layoutCharts(const std::vector<MeshTriangle>& triangles, const ChartOptions& options,
                        const BakeContext& context = {});
