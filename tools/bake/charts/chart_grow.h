// Grouping a mesh's triangles into charts that flatten without folds.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/model/model.h"

#include <array>
#include <vector>

struct FlatChart {
    std::vector<int> triangles;            // input triangle indices
    std::vector<std::array<Vec2, 3>> flat; // their corners in the chart's plane, world units
    Vec2 extent;                           // the corners lie in [0, extent.s] x [0, extent.t]
};

// Turns the chart to its smallest bounding rectangle, wider than tall, from the origin.
void fitRectangle(FlatChart& chart);

// Every input triangle lands in exactly one chart; within a chart no two triangles overlap,
// and every triangle keeps its facing. Charts are wider than tall.
std::vector<FlatChart> growCharts(const std::vector<MeshTriangle>& triangles,
                                  const BakeContext& context = {});
