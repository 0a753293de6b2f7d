// Where each lumel of a model's lightmap is sampled on its chart's triangles.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/core/unwritten.h"

#include <cstdint>
#include <vector>

struct LumelSample {
    std::int32_t lumel;    // y * width + x
    std::int32_t triangle; // input triangle the lumel is sampled on
    float b1, b2;          // barycentric weights of corners 1 and 2 at the sample point
};

// Both written first by all threads, not zeroed by one.
struct LumelSamples {
    // By chart, then by lumel.
    Unwritten<LumelSample> samples;
    // Per lumel of the atlas, -1 where none.
    Unwritten<std::int32_t> sampleOf;
};

// Every lumel whose square some triangle of a chart covers is sampled on the triangle that
// holds its centre, or else on the nearest point of the nearest such triangle.
LumelSamples sampleLumels(const MeshCharts& charts, const BakeContext& context);

// The same a band of rows at a time, for a bake that keeps no more than a band's samples.
struct ChartBand {
    int chart, y0, y1; // rows [y0, y1) of the atlas
};
// Bands of a few rows of every chart, by chart then row, so that a large chart is shared
// among threads.
std::vector<ChartBand> chartBands(const MeshCharts& charts);
// Each chart's triangles, in index order.
std::vector<std::vector<int>> chartMembers(const MeshCharts& charts);
// The band's samples, by lumel; members: chartMembers(charts).
std::vector<LumelSample> sampleBand(const MeshCharts& charts,
                                    const std::vector<std::vector<int>>& members,
                                    const ChartBand& band);
