// A model's lightmap charts as the record every chart layout makes, what the lumel sampler
// works on for every scene: the model's own (Model::charts), packed, or laid out by the baker.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/model/model.h"

#include <vector>

// The model's own charts in the atlas packed for them (packCharts(model.charts.extent)).
MeshCharts suppliedCharts(const Model& model, const AtlasLayout& atlas,
                          const BakeContext& context = {});

// The model's own charts, packed, where it supplies them; otherwise charts laid out over
// `shapes`, the model's triangles as the layout is to see them (in the same order). Throws
// std::runtime_error with the reason when they cannot fit the largest atlas. The charts do not
// depend on the context's threads.
MeshCharts modelCharts(const Model& model, const std::vector<MeshTriangle>& shapes,
                       const ChartOptions& options = {}, const BakeContext& context = {});
