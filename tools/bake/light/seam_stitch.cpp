#include "tools/bake/light/seam_stitch.h"

#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/light/mesh_samples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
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

struct Pair {
    Footprint a, b;
};

// Runs and groups hold enough work to be worth a thread of their own.
constexpr std::size_t pointRun = 4096, pairRun = 8192;
std::size_t groupsFor(std::size_t work) {
    return std::clamp<std::size_t>(work / 16384, 1, 32);
}

// Calls job(run, e, j) for point j of each edge e, where edge e's points are [first[e],
// first[e + 1]) of them all, in runs of pointRun points on the threads: a few long edges do not
// hold up one thread.
void eachPointRun(const std::vector<std::size_t>& first, const BakeContext& context,
                  const std::function<void(std::size_t, std::size_t, std::size_t)>& job) {
    parallelFor((first.back() + pointRun - 1) / pointRun, context, [&](std::size_t r) {
        const std::size_t end = std::min(first.back(), (r + 1) * pointRun);
        std::size_t e =
            std::upper_bound(first.begin(), first.end(), r * pointRun) - first.begin() - 1;
        for (std::size_t point = r * pointRun; point < end; ++point) {
            while (point >= first[e + 1])
                ++e;
            job(r, e, point - first[e]);
        }
    });
}

// A chart's border: the edges no other triangle of the chart shares, found chart by chart by
// sorting its edges; in triangle order.
std::vector<Edge> borderEdges(const std::vector<MeshTriangle>& triangles, const MeshCharts& charts,
                              const BakeContext& context) {
    const std::vector<std::vector<int>> members = chartMembers(charts);
    std::vector<std::uint8_t> open(triangles.size()); // bit k: edge k is on the border
    parallelFor(members.size(), context, [&](std::size_t c) {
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
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            if (open[t] & (1 << k))
                border.push_back({static_cast<int>(t), k});
    return border;
}

// A border edge's length and its lumels: of the model's own size, or of the lightmap where the
// edge's chart is laid out at less than half its size (the far ground), whose points would
// otherwise crowd into a few lumels.
struct EdgeSize {
    float length, lumels;
};
EdgeSize edgeSize(const Edge& edge, const std::vector<MeshTriangle>& triangles,
                  const MeshCharts& charts) {
    const MeshTriangle& tri = triangles[edge.triangle];
    const float len = length(tri.p[(edge.corner + 1) % 3] - tri.p[edge.corner]);
    const Vec2 a = charts.uv[edge.triangle][edge.corner],
               b = charts.uv[edge.triangle][(edge.corner + 1) % 3];
    const float drawn = std::hypot((b.s - a.s) * charts.width, (b.t - a.t) * charts.height);
    return {len, 2 * drawn < len / charts.lumelSize ? drawn : len / charts.lumelSize};
}

// Border edges by the cells of space they pass through, found an eighth of a cell apart: each
// cell's edges once and in order, kept in groups by the cell's key. An edge drawn at 2^k times
// fewer lumels than the model's own has cells 2^k times as wide, so that the far ground's long
// edges take few.
class BorderCells {
  public:
    BorderCells(const std::vector<Edge>& border, const std::vector<MeshTriangle>& triangles,
                const MeshCharts& charts, const BakeContext& context)
        : cell_(4 * charts.lumelSize) {
        // Edge e's points are [first[e], first[e + 1]) of them all; their cells are found on
        // all threads, and each group is filled by one from the runs in order.
        std::vector<int> level(border.size());
        std::vector<std::size_t> first(border.size() + 1, 0);
        for (std::size_t e = 0; e < border.size(); ++e) {
            const auto [len, lumels] = edgeSize(border[e], triangles, charts);
            level[e] = lumels > 0 ? std::clamp(static_cast<int>(std::floor(
                                                   std::log2(len / charts.lumelSize / lumels))),
                                               0, maxLevel)
                                  : 0;
            levels_ |= 1u << level[e];
            first[e + 1] =
                first[e] + static_cast<std::size_t>(std::ceil(8 * len / cellOf(level[e]))) + 1;
        }
        // Each run's cells by group, so that a group reads only its own; an edge passes through
        // a cell in one stretch, so each stretch is kept once.
        groups_.resize(groupsFor(first.back()));
        std::vector<std::vector<std::vector<std::pair<std::uint64_t, int>>>> probed(
            (first.back() + pointRun - 1) / pointRun,
            std::vector<std::vector<std::pair<std::uint64_t, int>>>(groups_.size()));
        eachPointRun(first, context, [&](std::size_t r, std::size_t e, std::size_t j) {
            const MeshTriangle& tri = triangles[border[e].triangle];
            const Vec3 a = tri.p[border[e].corner], b = tri.p[(border[e].corner + 1) % 3];
            const int steps = static_cast<int>(first[e + 1] - first[e]) - 1;
            const std::uint64_t key =
                at(a + (b - a) * (steps > 0 ? static_cast<float>(j) / steps : 0.0f), level[e]);
            auto& found = probed[r][key % groups_.size()];
            if (found.empty() || found.back() != std::pair{key, static_cast<int>(e)})
                found.push_back({key, static_cast<int>(e)});
        });
        parallelFor(groups_.size(), context, [&](std::size_t g) {
            for (auto& run : probed) {
                for (const auto& [key, e] : run[g]) {
                    std::vector<int>& list = groups_[g][key];
                    if (list.empty() || list.back() != e)
                        list.push_back(e);
                }
                std::vector<std::pair<std::uint64_t, int>>().swap(run[g]);
            }
        });
    }

    // Calls f with the edges passing through each cell holding p, one list per width.
    template <typename F> void eachNear(Vec3 p, F&& f) const {
        for (int level = 0; level <= maxLevel; ++level) {
            if (!(levels_ & (1u << level)))
                continue;
            const std::uint64_t key = at(p, level);
            const auto& group = groups_[key % groups_.size()];
            if (const auto found = group.find(key); found != group.end())
                f(found->second);
        }
    }

  private:
    static constexpr int maxLevel = 24;
    float cellOf(int level) const { return std::ldexp(cell_, level); }
    // The key of the cell of the level holding p.
    std::uint64_t at(Vec3 p, int level) const {
        const float cell = cellOf(level);
        const auto c = [&](float v) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::floor(v / cell)));
        };
        return c(p.x) * 0x9e3779b97f4a7c15ULL ^ c(p.y) * 0xc2b2ae3d27d4eb4fULL ^
               c(p.z) * 0x165667b19e3779f9ULL ^ static_cast<std::uint64_t>(level) << 58;
    }

    float cell_;
    std::uint32_t levels_ = 0; // bit k: some edge has cells of level k
    std::vector<std::unordered_map<std::uint64_t, std::vector<int>>> groups_;
};

// Points every half lumel along each border edge (edgeSize), paired with the same point on
// a border edge of another chart that lies along it, the first such edge of all. In runs of
// points, in order.
std::vector<std::vector<Pair>> seamPairs(const std::vector<Edge>& border,
                                         const std::vector<MeshTriangle>& triangles,
                                         const MeshCharts& charts, const BakeContext& context) {
    std::vector<Vec3> normal(triangles.size());
    parallelFor((triangles.size() + pointRun - 1) / pointRun, context, [&](std::size_t r) {
        for (std::size_t t = r * pointRun; t < std::min(triangles.size(), (r + 1) * pointRun); ++t)
            normal[t] = normalize(frontNormal(triangles[t]));
    });
    const BorderCells cells(border, triangles, charts, context);
    std::vector<std::size_t> first(border.size() + 1, 0);
    for (std::size_t e = 0; e < border.size(); ++e) {
        const auto [len, lumels] = edgeSize(border[e], triangles, charts);
        const std::size_t steps =
            len > 0 ? std::max(1, static_cast<int>(std::ceil(2 * lumels))) : 0;
        first[e + 1] = first[e] + steps;
    }
    const float tolerance = 0.01f * charts.lumelSize;
    std::vector<std::vector<Pair>> runs((first.back() + pointRun - 1) / pointRun);
    eachPointRun(first, context, [&](std::size_t r, std::size_t e, std::size_t j) {
        const Edge& edge = border[e];
        const MeshTriangle& tri = triangles[edge.triangle];
        const Vec3 a = tri.p[edge.corner], b = tri.p[(edge.corner + 1) % 3];
        const int steps = static_cast<int>(first[e + 1] - first[e]);
        const float along = (static_cast<int>(j) + 0.5f) / steps;
        const Vec3 p = a + (b - a) * along;
        int found = -1;
        float foundAt = 0;
        cells.eachNear(p, [&](const std::vector<int>& near) {
            for (int o : near) {
                if (found >= 0 && o >= found)
                    break;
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
                found = o;
                foundAt = s;
                break;
            }
        });
        if (found >= 0)
            runs[r].push_back(
                {footprint(charts, edge.triangle, edge.corner, along),
                 footprint(charts, border[found].triangle, border[found].corner, foundAt)});
    });
    return runs;
}

// Each round, every pair's two sides move halfway towards their mean, spread over their lumels
// by weight; a lumel shared by several pairs takes the mean of their moves, added up in the
// pairs' order.
void evenSeams(LightmapTexels& texels, const std::vector<const Pair*>& pairs,
               const BakeContext& context) {
    const auto eachPair = [&](const std::function<void(std::size_t)>& job) {
        parallelFor((pairs.size() + pairRun - 1) / pairRun, context, [&](std::size_t r) {
            for (std::size_t p = r * pairRun; p < std::min(pairs.size(), (r + 1) * pairRun); ++p)
                job(p);
        });
    };
    // Slot 8p + 4 side + k is lumel k of pair p's side, with its share of the side's move
    // (0: none).
    const auto lumelOf = [&](std::size_t slot) {
        const Pair& p = *pairs[slot / 8];
        return (slot % 8 < 4 ? p.a : p.b).lumel[slot % 4];
    };
    std::vector<float> share(8 * pairs.size());
    eachPair([&](std::size_t p) {
        for (int side = 0; side < 2; ++side) {
            const Footprint& f = side == 0 ? pairs[p]->a : pairs[p]->b;
            float norm = 0;
            for (float w : f.weight)
                norm += w * w;
            for (int k = 0; k < 4; ++k)
                share[8 * p + 4 * side + k] = norm > 0 && f.weight[k] > 0 ? f.weight[k] / norm : 0;
        }
    });
    // The lumels moved, in groups by their index, each group a thread's: its lumels and each
    // one's slots in order, gathered from the runs of pairs in order.
    const std::size_t pairRuns = (pairs.size() + pairRun - 1) / pairRun;
    const std::size_t groupCount = groupsFor(8 * pairs.size());
    std::vector<std::vector<std::vector<std::uint32_t>>> bySlot(
        pairRuns, std::vector<std::vector<std::uint32_t>>(groupCount));
    parallelFor(pairRuns, context, [&](std::size_t r) {
        for (std::size_t slot = 8 * r * pairRun;
             slot < std::min(share.size(), 8 * (r + 1) * pairRun); ++slot)
            if (share[slot] > 0)
                bySlot[r][lumelOf(slot) % groupCount].push_back(static_cast<std::uint32_t>(slot));
    });
    struct Group {
        std::vector<std::size_t> lumels;
        std::vector<std::uint32_t> first; // per lumel, where its slots begin; one more at the end
        std::vector<std::uint32_t> slots;
    };
    std::vector<Group> groups(groupCount);
    parallelFor(groupCount, context, [&](std::size_t g) {
        std::unordered_map<std::size_t, std::uint32_t> number;
        std::vector<std::uint32_t> numbers; // per slot of the group, its lumel's
        Group& group = groups[g];
        for (std::size_t r = 0; r < pairRuns; ++r)
            for (std::uint32_t slot : bySlot[r][g]) {
                const auto [it, added] = number.try_emplace(
                    lumelOf(slot), static_cast<std::uint32_t>(group.lumels.size()));
                if (added)
                    group.lumels.push_back(lumelOf(slot));
                numbers.push_back(it->second);
            }
        group.first.assign(group.lumels.size() + 1, 0);
        for (std::uint32_t n : numbers)
            ++group.first[n + 1];
        for (std::size_t k = 1; k < group.first.size(); ++k)
            group.first[k] += group.first[k - 1];
        group.slots.resize(numbers.size());
        std::vector<std::uint32_t> next(group.first.begin(), group.first.end() - 1);
        std::size_t u = 0;
        for (std::size_t r = 0; r < pairRuns; ++r) {
            for (std::uint32_t slot : bySlot[r][g])
                group.slots[next[numbers[u++]]++] = slot;
            std::vector<std::uint32_t>().swap(bySlot[r][g]);
        }
    });
    std::vector<Vec3> off(2 * pairs.size()); // per side of a pair, its move
    const auto drawn = [&](const Footprint& f) {
        Vec3 sum{};
        for (int k = 0; k < 4; ++k)
            sum = sum + texels.light[f.lumel[k]] * f.weight[k];
        return sum;
    };
    for (int round = 0; round < rounds; ++round) {
        eachPair([&](std::size_t p) {
            const Vec3 a = drawn(pairs[p]->a), b = drawn(pairs[p]->b), mean = (a + b) * 0.5f;
            off[2 * p] = mean - a;
            off[2 * p + 1] = mean - b;
        });
        parallelFor(groupCount, context, [&](std::size_t g) {
            const Group& group = groups[g];
            for (std::size_t k = 0; k < group.lumels.size(); ++k) {
                Vec3 sum{};
                for (std::uint32_t u = group.first[k]; u < group.first[k + 1]; ++u)
                    sum = sum + off[group.slots[u] / 4] * share[group.slots[u]];
                const float movers = static_cast<float>(group.first[k + 1] - group.first[k]);
                Vec3& light = texels.light[group.lumels[k]];
                const Vec3 v = light + sum * (1 / movers);
                light = {std::max(v.x, 0.0f), std::max(v.y, 0.0f), std::max(v.z, 0.0f)};
            }
        });
    }
}

} // namespace

void stitchSeams(LightmapTexels& texels, const std::vector<MeshTriangle>& triangles,
                 const MeshCharts& charts, const BakeContext& context) {
    const std::vector<std::vector<Pair>> runs =
        seamPairs(borderEdges(triangles, charts, context), triangles, charts, context);
    std::vector<std::size_t> firstPair(runs.size() + 1, 0);
    for (std::size_t r = 0; r < runs.size(); ++r)
        firstPair[r + 1] = firstPair[r] + runs[r].size();
    std::vector<const Pair*> pairs(firstPair.back());
    parallelFor(runs.size(), context, [&](std::size_t r) {
        for (std::size_t k = 0; k < runs[r].size(); ++k)
            pairs[firstPair[r] + k] = &runs[r][k];
    });
    evenSeams(texels, pairs, context);
}
