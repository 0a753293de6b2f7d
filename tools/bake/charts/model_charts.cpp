/*
 * modelCharts chooses by whether the model has chart extents: those are packed and mapped by
 * suppliedCharts, otherwise layoutCharts grows charts. Both ways end in the same record, indexed
 * by input triangle.
 */
#include "tools/bake/charts/model_charts.h"

#include "tools/bake/core/parallel.h"

#include <algorithm>

MeshCharts suppliedCharts(const Model& model, const AtlasLayout& atlas,
                          const BakeContext& context) {
    const SuppliedCharts& supplied = model.charts;
    MeshCharts charts;
    charts.width = atlas.width;
    charts.height = atlas.height;
    charts.lumelSize = atlas.lumelSize;
    charts.chartCount = static_cast<int>(atlas.charts.size());
    charts.rects = atlas.charts;
    charts.fill = atlasFill(atlas.charts, atlas.width, atlas.height);
    const std::size_t count = supplied.chart.size();
    charts.uv.resize(count);
    charts.chart = supplied.chart;
    constexpr std::size_t runTriangles = 16384;
    // Rounded up so that a short last run counts: 20000 triangles make 2 runs, the second ending
    // at 20000. Each run writes only its own uv entries, so no lock is needed.
    parallelFor((count + runTriangles - 1) / runTriangles, context, [&](std::size_t r) {
        const std::size_t end = std::min(count, (r + 1) * runTriangles);
        for (std::size_t k = r * runTriangles; k < end; ++k)
            for (int c = 0; c < 3; ++c)
                charts.uv[k][c] = atlasCoord(atlas, supplied.chart[k], supplied.corners[k][c]);
    });
    return charts;
}

MeshCharts modelCharts(const Model& model, const std::vector<MeshTriangle>& shapes,
                       const ChartOptions& options, const BakeContext& context) {
    if (model.charts.extent.empty())
        return layoutCharts(shapes, options, context);
    // options.lumelSize has no say here: packCharts gets only the extents and the limits.
    return suppliedCharts(model, packCharts(model.charts.extent, 256, options.maxAtlasSize),
                          context);
}
