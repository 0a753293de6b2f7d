#include "tools/bake/charts/supplied_charts.h"

MeshCharts suppliedCharts(const std::vector<Triangle>& triangles, const AtlasLayout& atlas) {
    MeshCharts charts;
    charts.width = atlas.width;
    charts.height = atlas.height;
    charts.lumelSize = atlas.lumelSize;
    charts.chartCount = static_cast<int>(atlas.charts.size());
    charts.rects = atlas.charts;
    double used = 0;
    for (const ChartRect& r : atlas.charts)
        used += static_cast<double>(r.w) * r.h;
    charts.fill = used / (static_cast<double>(atlas.width) * atlas.height);
    charts.uv.reserve(triangles.size());
    charts.chart.reserve(triangles.size());
    for (const Triangle& t : triangles) {
        charts.uv.push_back({atlasCoord(atlas, t.face, t.sa), atlasCoord(atlas, t.face, t.sb),
                             atlasCoord(atlas, t.face, t.sc)});
        charts.chart.push_back(t.face);
    }
    return charts;
}
