/*
 * Decides which lumels of a lightmap get a sample, and on which triangle and at which point each
 * lies. Charts are cut into bands of rows that threads handle independently, and within a band the
 * triangles compete for each lumel they overlap, the one nearest its centre winning. The bands'
 * lists are then joined in band order, so the numbering of samples does not depend on thread
 * timing. A map from lumel to sample number is filled alongside.
 */
#include "tools/bake/light/mesh_samples.h"
#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Flat = std::array<Vec2, 3>;

// Twice the signed area of the triangle abc, so its sign follows the winding. Corners (0,0), (4,0)
// and (0,4) give 16.
float cross2(Vec2 a, Vec2 b, Vec2 c) {
    return (b.s - a.s) * (c.t - a.t) - (b.t - a.t) * (c.s - a.s);
}

// The triangle meets the open square [x, x+1] x [y, y+1] in more than an edge or a corner.
bool coversSquare(const Flat& f, int x, int y) {
    constexpr float eps = 1e-4f;
    const Vec2 square[4] = {{float(x), float(y)},
                            {float(x + 1), float(y)},
                            {float(x + 1), float(y + 1)},
                            {float(x), float(y + 1)}};
    // Projects both shapes on the axis and tells whether their ranges stay apart. The axis is
    // scaled to unit length, so `eps` is in lumels: an overlap of 0.00005 counts as touching only.
    // An edge of no length gives no axis and separates nothing.
    auto separated = [&](Vec2 axis) {
        float len = std::hypot(axis.s, axis.t);
        if (len < 1e-12f)
            return false;
        float alo = 1e30f, ahi = -1e30f, blo = 1e30f, bhi = -1e30f;
        for (Vec2 v : f) {
            float d = (v.s * axis.s + v.t * axis.t) / len;
            alo = std::min(alo, d);
            ahi = std::max(ahi, d);
        }
        for (Vec2 v : square) {
            float d = (v.s * axis.s + v.t * axis.t) / len;
            blo = std::min(blo, d);
            bhi = std::max(bhi, d);
        }
        return ahi <= blo + eps || bhi <= alo + eps;
    };
    // Two convex shapes are apart exactly when the normal of one of their edges separates them, so
    // the square's two axes and the triangle's three normals are enough.
    if (separated({1, 0}) || separated({0, 1}))
        return false;
    for (int k = 0; k < 3; ++k) {
        Vec2 p = f[k], q = f[(k + 1) % 3];
        if (separated({q.t - p.t, p.s - q.s}))
            return false;
    }
    return true;
}

// Barycentric weights of corners 1 and 2 at the point of the triangle nearest to p, and the
// squared distance to it.
float nearestOnTriangle(const Flat& f, Vec2 p, float& b1, float& b2) {
    const float area = cross2(f[0], f[1], f[2]);
    if (std::fabs(area) > 1e-12f) {
        // Dividing by the signed area makes the weights positive inside for either winding. In the
        // triangle (0,0), (4,0), (0,4) the point (1,1) gets 4 / 16 = 0.25 for both.
        float w1 = cross2(f[0], p, f[2]) / area, w2 = cross2(f[0], f[1], p) / area;
        if (w1 >= 0 && w2 >= 0 && w1 + w2 <= 1) {
            b1 = w1;
            b2 = w2;
            return 0;
        }
    }
    float best = 1e38f;
    for (int k = 0; k < 3; ++k) {
        Vec2 a = f[k], b = f[(k + 1) % 3];
        Vec2 ab{b.s - a.s, b.t - a.t};
        float len2 = ab.s * ab.s + ab.t * ab.t;
        // The clamp keeps the nearest point between the edge's ends; an edge of no length stands
        // for its first corner.
        float u = len2 > 0
                      ? std::clamp(((p.s - a.s) * ab.s + (p.t - a.t) * ab.t) / len2, 0.0f, 1.0f)
                      : 0.0f;
        Vec2 q{a.s + ab.s * u, a.t + ab.t * u};
        float d = (q.s - p.s) * (q.s - p.s) + (q.t - p.t) * (q.t - p.t);
        if (d < best) {
            best = d;
            float w[3] = {0, 0, 0};
            w[k] = 1 - u;
            w[(k + 1) % 3] = u;
            b1 = w[1];
            b2 = w[2];
        }
    }
    // Off an edge the point moves a little inside, off the seam with what meets it there.
    constexpr float inward = 0.02f;
    // Blends 2% of the triangle's middle into the weights: 0 becomes about 0.0067 and 1 about
    // 0.9867. The distance returned is still the one to the edge, measured before this move.
    b1 = b1 * (1 - inward) + inward / 3;
    b2 = b2 * (1 - inward) + inward / 3;
    return best;
}

} // namespace

std::vector<ChartBand> chartBands(const MeshCharts& charts) {
    constexpr int bandRows = 16;
    std::vector<ChartBand> bands;
    for (std::size_t c = 0; c < charts.rects.size(); ++c) {
        const ChartRect& r = charts.rects[c];
        // `y1` is one past the band's last row. A chart at row 3 that is 40 high gives 3 to 19, 19
        // to 35 and 35 to 43.
        for (int y = r.y; y < r.y + r.h; y += bandRows)
            bands.push_back({static_cast<int>(c), y, std::min(y + bandRows, r.y + r.h)});
    }
    return bands;
}

std::vector<std::vector<int>> chartMembers(const MeshCharts& charts) {
    std::vector<std::vector<int>> members(charts.rects.size());
    // Triangles go in by rising index, which `sampleBand` relies on to settle ties.
    for (std::size_t t = 0; t < charts.chart.size(); ++t)
        members[charts.chart[t]].push_back(static_cast<int>(t));
    return members;
}

std::vector<LumelSample> sampleBand(const MeshCharts& charts,
                                    const std::vector<std::vector<int>>& members,
                                    const ChartBand& band) {
    const ChartRect& r = charts.rects[band.chart];
    // The working arrays cover only this band's part of the chart, so bands share nothing that is
    // written.
    const std::size_t cells = static_cast<std::size_t>(r.w) * (band.y1 - band.y0);
    std::vector<float> distance(cells, 1e38f);
    std::vector<LumelSample> best(cells, LumelSample{-1, -1, 0, 0});
    for (int t : members[band.chart]) {
        Flat f;
        for (int k = 0; k < 3; ++k)
            f[k] = {charts.uv[t][k].s * charts.width, charts.uv[t][k].t * charts.height};
        int y0 =
            std::max(band.y0, static_cast<int>(std::floor(std::min({f[0].t, f[1].t, f[2].t}))));
        // A triangle ending exactly on a lumel border takes in one row too many here, and
        // `coversSquare` then rejects it.
        int y1 = std::min(band.y1 - 1, static_cast<int>(std::max({f[0].t, f[1].t, f[2].t})));
        if (y0 > y1)
            continue;
        int x0 = std::max(r.x, static_cast<int>(std::floor(std::min({f[0].s, f[1].s, f[2].s}))));
        int x1 = std::min(r.x + r.w - 1, static_cast<int>(std::max({f[0].s, f[1].s, f[2].s})));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (!coversSquare(f, x, y))
                    continue;
                float b1 = 0, b2 = 0;
                // A triangle that contains the lumel's centre has distance 0 and beats those that
                // only cross the square. A sliver that misses the centre can still win a lumel
                // that nothing else covers better.
                float d = nearestOnTriangle(f, {x + 0.5f, y + 0.5f}, b1, b2);
                std::size_t k = static_cast<std::size_t>(y - band.y0) * r.w + (x - r.x);
                // Triangles come in index order: the first of equals is kept.
                if (d < distance[k]) {
                    distance[k] = d;
                    // `k` counts cells within the band, while the stored lumel is an index into
                    // the whole lightmap.
                    best[k] = {y * charts.width + x, t, b1, b2};
                }
            }
    }
    std::vector<LumelSample> out;
    for (const LumelSample& s : best)
        if (s.triangle >= 0)
            out.push_back(s);
    return out;
}

LumelSamples sampleLumels(const MeshCharts& charts, const BakeContext& context) {
    const std::vector<std::vector<int>> members = chartMembers(charts);
    const std::vector<ChartBand> bands = chartBands(charts);
    std::vector<std::vector<LumelSample>> perBand(bands.size());
    parallelFor(bands.size(), context,
                [&](std::size_t job) { perBand[job] = sampleBand(charts, members, bands[job]); });

    // The bands' samples in band order, gathered on all threads, each band's list freed once
    // copied.
    std::vector<std::size_t> first(perBand.size() + 1, 0);
    // Running totals give each band its place in the output: sizes 5, 0 and 7 make 0, 5, 5, 12.
    // The extra entry is the total, and it exists even when there are no bands.
    for (std::size_t b = 0; b < perBand.size(); ++b)
        first[b + 1] = first[b] + perBand[b].size();
    LumelSamples out;
    out.samples.resize(first.back());
    out.sampleOf.resize(static_cast<std::size_t>(charts.width) * charts.height);
    // Marks the lumels as having no sample. This must finish before the next loop writes the real
    // numbers over it.
    parallelFor(static_cast<std::size_t>(charts.height), context, [&](std::size_t y) {
        std::fill_n(out.sampleOf.begin() + y * charts.width, charts.width, -1);
    });
    parallelFor(perBand.size(), context, [&](std::size_t b) {
        for (std::size_t k = 0; k < perBand[b].size(); ++k) {
            const LumelSample& s = perBand[b][k];
            out.samples[first[b] + k] = s;
            out.sampleOf[s.lumel] = static_cast<std::int32_t>(first[b] + k);
        }
        std::vector<LumelSample>().swap(perBand[b]);
    });
    return out;
}
