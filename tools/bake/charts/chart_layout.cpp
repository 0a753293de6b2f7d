#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/charts/lumel_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// The lumel size chosen from the area aims at about this many lumels on the surfaces, a
// lightmap of some 2048 x 2048; finer than the smallest size is pointless at a person's scale.
constexpr double targetLumels = 2.0e6;
constexpr float finestLumel = 0.5f;
constexpr int smallestAtlas = 64;

// Lumels along one side of a chart: its extent with some room, and never none.
int innerLumels(float extent, float lumelSize) {
    return std::max(1, static_cast<int>(std::ceil(extent / lumelSize + 0.02f)));
}

std::vector<ChartRect> chartRects(const std::vector<FlatChart>& charts, float lumelSize) {
    std::vector<ChartRect> rects;
    rects.reserve(charts.size());
    for (const FlatChart& c : charts) {
        const int s = innerLumels(c.extent.s, lumelSize), t = innerLumels(c.extent.t, lumelSize);
        // Many small charts would otherwise spend most lumels on padding.
        const int pad = tightPadding(std::min(s, t), meshChartPadding);
        rects.push_back({0, 0, s + 2 * pad, t + 2 * pad, pad});
    }
    return rects;
}

// The smallest power-of-two atlas, no taller than wide, that holds the charts at this size.
bool packAtlas(const std::vector<FlatChart>& charts, float lumelSize, int maxSize, int& width,
               int& height, std::vector<ChartRect>& placed) {
    const std::vector<ChartRect> rects = chartRects(charts, lumelSize);
    double area = 0;
    for (const ChartRect& r : rects)
        area += static_cast<double>(r.w) * r.h;
    for (int w = smallestAtlas; w <= maxSize; w *= 2)
        for (int h : {w / 2, w}) {
            if (static_cast<double>(w) * h < area)
                continue;
            if (packShelves(rects, w, h, placed)) {
                width = w;
                height = h;
                return true;
            }
        }
    return false;
}

// A chart far longer than the atlas is wide would leave most of it empty: it is cut across
// into pieces no longer than `limit`, whole triangles by where their centres lie.
std::vector<FlatChart> cutLongCharts(std::vector<FlatChart> charts, float limit) {
    std::vector<FlatChart> out;
    for (FlatChart& chart : charts) {
        if (chart.extent.s <= limit || chart.triangles.size() < 2) {
            out.push_back(std::move(chart));
            continue;
        }
        const int pieces = static_cast<int>(std::ceil(chart.extent.s / limit));
        std::vector<FlatChart> cut(static_cast<std::size_t>(pieces));
        for (std::size_t k = 0; k < chart.triangles.size(); ++k) {
            const auto& f = chart.flat[k];
            float centre = (f[0].s + f[1].s + f[2].s) / 3;
            int piece = std::clamp(static_cast<int>(centre / limit), 0, pieces - 1);
            cut[piece].triangles.push_back(chart.triangles[k]);
            cut[piece].flat.push_back(f);
        }
        for (FlatChart& piece : cut)
            if (!piece.triangles.empty()) {
                fitRectangle(piece);
                out.push_back(std::move(piece));
            }
    }
    return out;
}

std::string sizeText(float lumelSize) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", lumelSize);
    return text;
}

} // namespace

MeshCharts layoutCharts(const std::vector<MeshTriangle>& triangles, const ChartOptions& options,
                        const BakeContext& context) {
    if (triangles.empty())
        throw std::runtime_error("there are no triangles to lay out");
    const int maxSize = std::clamp(options.maxAtlasSize, smallestAtlas, maxAtlasSize);
    double area = 0;
    for (const MeshTriangle& t : triangles)
        area += length(frontNormal(t)) / 2;
    // No chart much longer than the side of a square holding all the surface.
    const std::vector<FlatChart> charts =
        cutLongCharts(growCharts(triangles, context), static_cast<float>(1.5 * std::sqrt(area)));

    MeshCharts out;
    std::vector<ChartRect> placed;
    const std::string limit = std::to_string(maxSize) + " x " + std::to_string(maxSize);
    if (options.lumelSize > 0) {
        if (!std::isfinite(options.lumelSize) ||
            !packAtlas(charts, options.lumelSize, maxSize, out.width, out.height, placed))
            throw std::runtime_error("the lightmap's " + std::to_string(charts.size()) +
                                     " charts do not fit " + limit + " lumels at lumel size " +
                                     sizeText(options.lumelSize));
        out.lumelSize = options.lumelSize;
    } else {
        float size = std::max(finestLumel, static_cast<float>(std::sqrt(area / targetLumels)));
        if (!std::isfinite(size))
            throw std::runtime_error("the model's surface area is not a finite number");
        // Coarser by steps of about 1.5% until the charts fit.
        std::vector<ChartRect> trial;
        const auto sizeAt = [&](long step) { return size * std::exp2(step / 48.0f); };
        const long step = firstFittingStep(
            [&](long step) {
                int w, h;
                if (!packAtlas(charts, sizeAt(step), maxSize, w, h, trial))
                    return false;
                out.width = w;
                out.height = h;
                std::swap(placed, trial);
                return true;
            },
            48 * 40);
        if (step < 0)
            throw std::runtime_error("the lightmap's " + std::to_string(charts.size()) +
                                     " charts do not fit " + limit + " lumels at any lumel size");
        out.lumelSize = sizeAt(step);
    }

    out.chartCount = static_cast<int>(charts.size());
    out.rects = placed;
    out.uv.resize(triangles.size());
    out.chart.resize(triangles.size());
    for (std::size_t c = 0; c < charts.size(); ++c) {
        const FlatChart& chart = charts[c];
        const ChartRect& r = placed[c];
        // The chart sits in the middle of its lumels, padding all round.
        const float inS = static_cast<float>(r.w - 2 * r.padding);
        const float inT = static_cast<float>(r.h - 2 * r.padding);
        const float offS = r.x + r.padding + (inS - chart.extent.s / out.lumelSize) / 2;
        const float offT = r.y + r.padding + (inT - chart.extent.t / out.lumelSize) / 2;
        for (std::size_t k = 0; k < chart.triangles.size(); ++k) {
            const int t = chart.triangles[k];
            out.chart[t] = static_cast<int>(c);
            for (int v = 0; v < 3; ++v)
                out.uv[t][v] = {(offS + chart.flat[k][v].s / out.lumelSize) / out.width,
                                (offT + chart.flat[k][v].t / out.lumelSize) / out.height};
        }
    }
    out.fill = atlasFill(placed, out.width, out.height);
    return out;
}
