/*
 * Makes a MeshCharts record from triangles that name their chart in face and carry their corners
 * in sa, sb and sc. The atlas figures are copied first, then uv and chart are filled in parallel
 * runs.
 */
#include "tools/bake/charts/supplied_charts.h"

#include "tools/bake/core/parallel.h"

#include <algorithm>

MeshCharts suppliedCharts(const std::vector<Triangle>& triangles, const AtlasLayout& atlas,
                          const BakeContext& context) {
    MeshCharts charts;
    charts.width = atlas.width;
    charts.height = atlas.height;
    charts.lumelSize = atlas.lumelSize;
    charts.chartCount = static_cast<int>(atlas.charts.size());
    charts.rects = atlas.charts;
    double used = 0;
    // Multiplied in double, as the area of a large rectangle could overflow an int.
    for (const ChartRect& r : atlas.charts)
        used += static_cast<double>(r.w) * r.h;
    charts.fill = used / (static_cast<double>(atlas.width) * atlas.height);
    // Sized before the runs start, so that each writes its own slots and nothing reallocates.
    charts.uv.resize(triangles.size());
    charts.chart.resize(triangles.size());
    constexpr std::size_t runTriangles = 16384;
    parallelFor((triangles.size() + runTriangles - 1) / runTriangles, context, [&](std::size_t r) {
        const std::size_t end = std::min(triangles.size(), (r + 1) * runTriangles);
        for (std::size_t k = r * runTriangles; k < end; ++k) {
            const Triangle& t = triangles[k];
            charts.uv[k] = {atlasCoord(atlas, t.face, t.sa), atlasCoord(atlas, t.face, t.sb),
                            atlasCoord(atlas, t.face, t.sc)};
            charts.chart[k] = t.face;
        }
    });
    return charts;
}
