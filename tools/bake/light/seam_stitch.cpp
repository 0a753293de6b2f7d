#include "tools/bake/light/seam_stitch.h"

#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/light/mesh_samples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

constexpr float minFacing = 0.9f;
constexpr int rounds = 8;

struct Edge {
    int triangle, corner; // from corner to corner + 1
};

// A point of the lightmap: the four lumels drawn around it and their bilinear weights.
struct Footprint {
    std::array<std::size_t, 4> lumel;
    std::array<float, 4> weight;
};

Footprint footprint(const MeshCharts& charts, int triangle, int corner, float along) {
    const Vec2 a = charts.uv[triangle][corner], b = charts.uv[triangle][(corner + 1) % 3];
    const float u = (a.s + (b.s - a.s) * along) * charts.width - 0.5f;
    const float v = (a.t + (b.t - a.t) * along) * charts.height - 0.5f;
    const ChartRect& r = charts.rects[charts.chart[triangle]];
    const int x = static_cast<int>(std::floor(u)), y = static_cast<int>(std::floor(v));
    const float fx = u - x, fy = v - y;
    Footprint out;
    for (int k = 0; k < 4; ++k) {
        const int lx = std::clamp(x + (k & 1), r.x, r.x + r.w - 1);
        const int ly = std::clamp(y + (k >> 1), r.y, r.y + r.h - 1);
        out.lumel[k] = static_cast<std::size_t>(ly) * charts.width + lx;
        out.weight[k] = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
    }
    return out;
}

using Key = std::array<float, 6>;
Key edgeKey(Vec3 a, Vec3 b) {
    if (std::tie(b.x, b.y, b.z) < std::tie(a.x, a.y, a.z))
        std::swap(a, b);
    return {a.x, a.y, a.z, b.x, b.y, b.z};
}

} // namespace

void stitchSeams(LightmapTexels& texels, const std::vector<MeshTriangle>& triangles,
                 const MeshCharts& charts, int threads) {
    // A chart's border: the edges no other triangle of the chart shares, found chart by chart
    // by sorting its edges.
    const std::vector<std::vector<int>> members = chartMembers(charts);
    std::vector<std::uint8_t> open(triangles.size()); // bit k: edge k is on the border
    parallelFor(members.size(), threads, [&](std::size_t c) {
        struct Use {
            Key key;
            int triangle, corner;
        };
        std::vector<Use> uses;
        uses.reserve(3 * members[c].size());
        for (int t : members[c])
            for (int k = 0; k < 3; ++k)
                uses.push_back({edgeKey(triangles[t].p[k], triangles[t].p[(k + 1) % 3]), t, k});
        std::sort(uses.begin(), uses.end(),
                  [](const Use& a, const Use& b) { return a.key < b.key; });
        for (std::size_t i = 0, j; i < uses.size(); i = j) {
            for (j = i + 1; j < uses.size() && !(uses[i].key < uses[j].key);)
                ++j;
            if (j == i + 1)
                open[uses[i].triangle] |= static_cast<std::uint8_t>(1 << uses[i].corner);
        }
    });
    std::vector<Edge> border;
    std::vector<Vec3> normal(triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        normal[t] = normalize(frontNormal(triangles[t]));
        for (int k = 0; k < 3; ++k)
            if (open[t] & (1 << k))
                border.push_back({static_cast<int>(t), k});
    }
    // Border edges by the cells of space they pass through, found an eighth of a cell apart.
    const float cell = 4 * charts.lumelSize;
    const auto at = [&](Vec3 p) {
        const auto c = [&](float v) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::floor(v / cell)));
        };
        return c(p.x) * 0x9e3779b97f4a7c15ULL ^ c(p.y) * 0xc2b2ae3d27d4eb4fULL ^
               c(p.z) * 0x165667b19e3779f9ULL;
    };
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
    for (std::size_t e = 0; e < border.size(); ++e) {
        const MeshTriangle& tri = triangles[border[e].triangle];
        const Vec3 a = tri.p[border[e].corner], b = tri.p[(border[e].corner + 1) % 3];
        const int steps = static_cast<int>(std::ceil(8 * length(b - a) / cell));
        std::uint64_t last = 0;
        for (int j = 0; j <= steps; ++j) {
            const std::uint64_t key =
                at(a + (b - a) * (steps > 0 ? static_cast<float>(j) / steps : 0.0f));
            if (j > 0 && key == last)
                continue;
            last = key;
            auto& list = cells[key];
            if (list.empty() || list.back() != static_cast<int>(e))
                list.push_back(static_cast<int>(e));
        }
    }
    // Points every half lumel along each border edge, paired with the same point on a border
    // edge of another chart that lies along it; the edges are shared among the threads in
    // runs, whose pairs are joined in edge order.
    struct Pair {
        Footprint a, b;
    };
    const float tolerance = 0.01f * charts.lumelSize;
    auto pairsOf = [&](const Edge& edge, std::vector<Pair>& pairs) {
        const MeshTriangle& tri = triangles[edge.triangle];
        const Vec3 a = tri.p[edge.corner], b = tri.p[(edge.corner + 1) % 3];
        const float len = length(b - a);
        if (len <= 0)
            return;
        const int steps = std::max(1, static_cast<int>(std::ceil(2 * len / charts.lumelSize)));
        for (int j = 0; j < steps; ++j) {
            const float along = (j + 0.5f) / steps;
            const Vec3 p = a + (b - a) * along;
            const auto found = cells.find(at(p));
            if (found == cells.end())
                continue;
            for (int o : found->second) {
                const Edge other = border[o];
                if (charts.chart[other.triangle] == charts.chart[edge.triangle] ||
                    dot(normal[other.triangle], normal[edge.triangle]) < minFacing)
                    continue;
                const MeshTriangle& ot = triangles[other.triangle];
                const Vec3 c = ot.p[other.corner], d = ot.p[(other.corner + 1) % 3];
                const float len2 = dot(d - c, d - c);
                if (len2 <= 0)
                    continue;
                const float s = dot(p - c, d - c) / len2;
                if (s < 0 || s > 1 || length(c + (d - c) * s - p) > tolerance)
                    continue;
                pairs.push_back({footprint(charts, edge.triangle, edge.corner, along),
                                 footprint(charts, other.triangle, other.corner, s)});
                break;
            }
        }
    };
    constexpr std::size_t run = 64;
    std::vector<std::vector<Pair>> runs((border.size() + run - 1) / run);
    parallelFor(runs.size(), threads, [&](std::size_t r) {
        for (std::size_t e = r * run; e < std::min(border.size(), (r + 1) * run); ++e)
            pairsOf(border[e], runs[r]);
    });
    std::vector<Pair> pairs;
    for (const std::vector<Pair>& found : runs)
        pairs.insert(pairs.end(), found.begin(), found.end());
    // Each round, every point's two sides move halfway towards their mean, spread over their
    // lumels by weight; a lumel shared by several points takes the mean of their moves. The
    // lumels touched are numbered once, in the pairs' order.
    std::unordered_map<std::size_t, std::uint32_t> number;
    std::vector<std::size_t> touched;
    std::vector<std::array<std::uint32_t, 8>> slots(pairs.size());
    for (std::size_t p = 0; p < pairs.size(); ++p)
        for (int k = 0; k < 8; ++k) {
            const std::size_t lumel = k < 4 ? pairs[p].a.lumel[k] : pairs[p].b.lumel[k - 4];
            const auto [it, added] =
                number.try_emplace(lumel, static_cast<std::uint32_t>(touched.size()));
            if (added)
                touched.push_back(lumel);
            slots[p][k] = it->second;
        }
    std::vector<Vec3> move(touched.size());
    std::vector<float> movers(touched.size());
    const auto drawn = [&](const Footprint& f) {
        Vec3 sum{};
        for (int k = 0; k < 4; ++k)
            sum = sum + texels.light[f.lumel[k]] * f.weight[k];
        return sum;
    };
    for (int round = 0; round < rounds; ++round) {
        std::fill(move.begin(), move.end(), Vec3{});
        std::fill(movers.begin(), movers.end(), 0.0f);
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            const Vec3 a = drawn(pairs[p].a), b = drawn(pairs[p].b), mean = (a + b) * 0.5f;
            for (int side = 0; side < 2; ++side) {
                const Footprint& f = side == 0 ? pairs[p].a : pairs[p].b;
                const Vec3 off = mean - (side == 0 ? a : b);
                float norm = 0;
                for (float w : f.weight)
                    norm += w * w;
                if (norm <= 0)
                    continue;
                for (int k = 0; k < 4; ++k) {
                    if (f.weight[k] <= 0)
                        continue;
                    const std::uint32_t slot = slots[p][4 * side + k];
                    move[slot] = move[slot] + off * (f.weight[k] / norm);
                    movers[slot] += 1;
                }
            }
        }
        for (std::size_t t = 0; t < touched.size(); ++t) {
            if (movers[t] <= 0)
                continue;
            const Vec3 v = texels.light[touched[t]] + move[t] * (1 / movers[t]);
            texels.light[touched[t]] = {std::max(v.x, 0.0f), std::max(v.y, 0.0f),
                                        std::max(v.z, 0.0f)};
        }
    }
}
