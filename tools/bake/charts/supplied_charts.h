// A source's own charts (Model::charts), packed by packCharts, as the record every chart layout
// makes: what the lumel sampler works on for every scene.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/model/model.h"

// atlas: packCharts(model.charts.extent). On the context's threads, the same whatever their
// number.
MeshCharts suppliedCharts(const Model& model, const AtlasLayout& atlas,
                          const BakeContext& context = {});
