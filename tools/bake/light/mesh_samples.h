// Where each lumel of an imported model's lightmap is sampled on its chart's triangles.
#pragma once

#include "tools/bake/charts/chart_layout.h"

#include <cstdint>
#include <vector>

struct LumelSample {
    std::int32_t lumel;    // y * width + x
    std::int32_t triangle; // input triangle the lumel is sampled on
    float b1, b2;          // barycentric weights of corners 1 and 2 at the sample point
};

struct LumelSamples {
    std::vector<LumelSample> samples;   // by chart, then by lumel
    std::vector<std::int32_t> sampleOf; // per lumel of the atlas, -1 where none
};

// Every lumel whose square some triangle of a chart covers is sampled on the triangle that
// holds its centre, or else on the nearest point of the nearest such triangle.
LumelSamples sampleLumels(const MeshCharts& charts, int threads);
