#include "tools/bake/charts/chart_grow.h"

#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <queue>
#include <unordered_map>

namespace {

// A triangle joins a chart while its facing stays this close to the chart's mean normal: a
// flattened triangle keeps at least cos(angle) of its lumel density.
const float growCosine = std::cos(40.0f * 3.14159265f / 180);
// Small charts left over by noise join a neighbour up to this angle.
const float mergeCosine = std::cos(60.0f * 3.14159265f / 180);
// A flattened triangle facing further than 60 degrees from the chart's normal is split off: no
// triangle keeps less than half its lumel density.
constexpr float keepCosine = 0.5f;
constexpr int smallChart = 3;
// Charts of up to this many triangles may join a neighbour whole.
constexpr std::size_t mergeLimit = 24;
// Charts made of one group before the rest of it is charted triangle by triangle.
constexpr int maxGroupPasses = 64;

struct Mesh {
    std::vector<Vec3> normal; // unit front normals (0 for degenerate triangles)
    std::vector<float> area;
    std::vector<std::array<int, 3>> corner; // welded vertex ids
    std::vector<int> adjacencyStart, adjacency;
    auto neighbours(int t) const {
        struct Range {
            const int *b, *e;
            const int* begin() const { return b; }
            const int* end() const { return e; }
        };
        return Range{adjacency.data() + adjacencyStart[t],
                     adjacency.data() + adjacencyStart[t + 1]};
    }
};

struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9e3779b97f4a7c15ULL;
        h ^= static_cast<std::uint64_t>(k.y) * 0xc2b2ae3d27d4eb4fULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.z) * 0x165667b19e3779f9ULL + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

Mesh buildMesh(const std::vector<MeshTriangle>& triangles) {
    Mesh mesh;
    const std::size_t n = triangles.size();
    mesh.normal.resize(n);
    mesh.area.resize(n);
    mesh.corner.resize(n);
    const Box box = boundingBox(triangles);
    const Vec3 lo = box.lo;
    const float diagonal = std::max(length(box.size()), 1e-20f);
    // Corners closer than this are one vertex: the mesh's own seams are closed.
    const double weld = diagonal * 1e-6;
    std::unordered_map<CellKey, int, CellHash> ids;
    ids.reserve(3 * n);
    for (std::size_t t = 0; t < n; ++t) {
        const MeshTriangle& tri = triangles[t];
        Vec3 twice = frontNormal(tri);
        float len = length(twice);
        mesh.area[t] = len / 2;
        mesh.normal[t] = len > diagonal * diagonal * 1e-12f ? twice * (1 / len) : Vec3{};
        for (int k = 0; k < 3; ++k) {
            const Vec3& p = tri.p[k];
            CellKey key{std::llround((p.x - lo.x) / weld), std::llround((p.y - lo.y) / weld),
                        std::llround((p.z - lo.z) / weld)};
            auto [it, added] = ids.try_emplace(key, static_cast<int>(ids.size()));
            mesh.corner[t][k] = it->second;
        }
    }
    // Triangles sharing an edge are neighbours, however many share it.
    std::vector<std::pair<std::uint64_t, int>> edges;
    edges.reserve(3 * n);
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            auto a = static_cast<std::uint64_t>(mesh.corner[t][k]);
            auto b = static_cast<std::uint64_t>(mesh.corner[t][(k + 1) % 3]);
            if (a != b)
                edges.push_back({std::min(a, b) << 32 | std::max(a, b), static_cast<int>(t)});
        }
    std::sort(edges.begin(), edges.end());
    // Each triangle's neighbours, counted, placed, then sorted with repeats removed.
    mesh.adjacencyStart.assign(n + 1, 0);
    auto eachLink = [&](auto&& link) {
        for (std::size_t i = 0; i < edges.size();) {
            std::size_t j = i;
            while (j < edges.size() && edges[j].first == edges[i].first)
                ++j;
            for (std::size_t a = i; a < j; ++a)
                for (std::size_t b = a + 1; b < j && b < a + 8; ++b)
                    if (edges[a].second != edges[b].second) {
                        link(edges[a].second, edges[b].second);
                        link(edges[b].second, edges[a].second);
                    }
            i = j;
        }
    };
    eachLink([&](int a, int) { ++mesh.adjacencyStart[a + 1]; });
    for (std::size_t t = 0; t < n; ++t)
        mesh.adjacencyStart[t + 1] += mesh.adjacencyStart[t];
    std::vector<int> filled(mesh.adjacencyStart.begin(), mesh.adjacencyStart.end() - 1);
    std::vector<int> linked(static_cast<std::size_t>(mesh.adjacencyStart[n]));
    eachLink([&](int a, int b) { linked[filled[a]++] = b; });
    mesh.adjacency.reserve(linked.size());
    for (std::size_t t = 0; t < n; ++t) {
        const auto from = linked.begin() + mesh.adjacencyStart[t];
        const auto to = linked.begin() + mesh.adjacencyStart[t + 1];
        std::sort(from, to);
        mesh.adjacencyStart[t] = static_cast<int>(mesh.adjacency.size());
        std::unique_copy(from, to, std::back_inserter(mesh.adjacency));
    }
    mesh.adjacencyStart[n] = static_cast<int>(mesh.adjacency.size());
    return mesh;
}

// Region growing from the largest triangles, nearest facing first.
std::vector<int> groupTriangles(const Mesh& mesh) {
    const int n = static_cast<int>(mesh.area.size());
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return mesh.area[a] > mesh.area[b]; });
    std::vector<int> chartOf(n, -1);
    int charts = 0;
    using Candidate = std::pair<float, int>; // facing, then the lower index first
    auto worse = [](const Candidate& a, const Candidate& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    };
    for (int seed : order) {
        if (chartOf[seed] >= 0 || mesh.area[seed] <= 0 || length(mesh.normal[seed]) == 0)
            continue;
        const int chart = charts++;
        Vec3 sum = mesh.normal[seed] * mesh.area[seed];
        chartOf[seed] = chart;
        std::priority_queue<Candidate, std::vector<Candidate>, decltype(worse)> queue(worse);
        auto offer = [&](int t) {
            for (int m : mesh.neighbours(t))
                if (chartOf[m] < 0 && length(mesh.normal[m]) > 0) {
                    float facing = dot(mesh.normal[m], normalize(sum));
                    if (facing >= growCosine)
                        queue.push({facing, m});
                }
        };
        offer(seed);
        while (!queue.empty()) {
            int t = queue.top().second;
            queue.pop();
            if (chartOf[t] >= 0 || dot(mesh.normal[t], normalize(sum)) < growCosine)
                continue;
            chartOf[t] = chart;
            sum = sum + mesh.normal[t] * mesh.area[t];
            offer(t);
        }
    }
    // Small charts (noise on a dense surface) join the largest neighbour that faces near enough.
    std::vector<int> size(charts, 0);
    std::vector<Vec3> sums(charts);
    for (int t = 0; t < n; ++t)
        if (chartOf[t] >= 0) {
            ++size[chartOf[t]];
            sums[chartOf[t]] = sums[chartOf[t]] + mesh.normal[t] * mesh.area[t];
        }
    for (int t : order) {
        int own = chartOf[t];
        if (own >= 0 && size[own] > smallChart)
            continue;
        int best = -1;
        for (int m : mesh.neighbours(t)) {
            int c = chartOf[m];
            if (c < 0 || c == own || size[c] <= std::max(smallChart, own >= 0 ? size[own] : 0))
                continue;
            bool near = own < 0 || dot(mesh.normal[t], normalize(sums[c])) >= mergeCosine;
            if (near && (best < 0 || size[c] > size[best] || (size[c] == size[best] && c < best)))
                best = c;
        }
        if (best >= 0) {
            if (own >= 0) {
                --size[own];
                sums[own] = sums[own] - mesh.normal[t] * mesh.area[t];
            }
            chartOf[t] = best;
            ++size[best];
            sums[best] = sums[best] + mesh.normal[t] * mesh.area[t];
        } else if (own < 0) {
            chartOf[t] = charts++; // a degenerate triangle with no neighbour
            size.push_back(1);
            sums.push_back({});
        }
    }
    // Then whole small charts join a larger neighbour whose mean normal all their triangles face
    // near enough, smallest first, for a few rounds.
    std::vector<std::vector<int>> members(charts);
    for (int t = 0; t < n; ++t)
        members[chartOf[t]].push_back(t);
    for (int round = 0; round < 4; ++round) {
        std::vector<int> small;
        for (int c = 0; c < charts; ++c)
            if (!members[c].empty() && members[c].size() <= mergeLimit)
                small.push_back(c);
        std::stable_sort(small.begin(), small.end(),
                         [&](int a, int b) { return members[a].size() < members[b].size(); });
        bool changed = false;
        for (int c : small) {
            const std::size_t own = members[c].size();
            if (own == 0 || own > mergeLimit)
                continue;
            int best = -1;
            for (int t : members[c])
                for (int m : mesh.neighbours(t)) {
                    const int d = chartOf[m];
                    if (d == c || d == best)
                        continue;
                    const std::size_t other = members[d].size();
                    if (other < own || (other == own && d > c))
                        continue;
                    if (best >= 0 && (other < members[best].size() ||
                                      (other == members[best].size() && d > best)))
                        continue;
                    const Vec3 mean = normalize(sums[d]);
                    bool near = true;
                    for (int u : members[c])
                        near = near && (length(mesh.normal[u]) == 0 ||
                                        dot(mesh.normal[u], mean) >= mergeCosine);
                    if (near)
                        best = d;
                }
            if (best < 0)
                continue;
            for (int t : members[c])
                chartOf[t] = best;
            members[best].insert(members[best].end(), members[c].begin(), members[c].end());
            members[c].clear();
            sums[best] = sums[best] + sums[c];
            sums[c] = {};
            changed = true;
        }
        if (!changed)
            break;
    }
    // Chart numbers without gaps, in order of their first triangle.
    std::vector<int> renumber(charts, -1);
    int next = 0;
    for (int t = 0; t < n; ++t) {
        if (renumber[chartOf[t]] < 0)
            renumber[chartOf[t]] = next++;
        chartOf[t] = renumber[chartOf[t]];
    }
    return chartOf;
}

float cross2(Vec2 a, Vec2 b, Vec2 c) {
    return (b.s - a.s) * (c.t - a.t) - (b.t - a.t) * (c.s - a.s);
}

// Interiors of the two triangles meet: no edge of either separates them by more than eps.
// In double precision, so that neighbours along an edge never seem to overlap.
bool overlap(const std::array<Vec2, 3>& a, const std::array<Vec2, 3>& b, float eps) {
    const double os = a[0].s, ot = a[0].t;
    for (const auto* tri : {&a, &b})
        for (int k = 0; k < 3; ++k) {
            Vec2 p = (*tri)[k], q = (*tri)[(k + 1) % 3];
            double as = static_cast<double>(q.t) - p.t, at = static_cast<double>(p.s) - q.s;
            double len = std::hypot(as, at);
            if (len == 0)
                continue;
            auto project = [&](const std::array<Vec2, 3>& t, double& lo, double& hi) {
                lo = 1e300;
                hi = -1e300;
                for (Vec2 v : t) {
                    double d = ((v.s - os) * as + (v.t - ot) * at) / len;
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
            };
            double alo, ahi, blo, bhi;
            project(a, alo, ahi);
            project(b, blo, bhi);
            if (ahi <= blo + eps || bhi <= alo + eps)
                return false;
        }
    return true;
}

// A triangle's bounding box in the chart's plane.
struct Box2 {
    float ls, hs, lt, ht;
};
Box2 boxOf(const std::array<Vec2, 3>& tri) {
    return {std::min({tri[0].s, tri[1].s, tri[2].s}), std::max({tri[0].s, tri[1].s, tri[2].s}),
            std::min({tri[0].t, tri[1].t, tri[2].t}), std::max({tri[0].t, tri[1].t, tri[2].t})};
}

// A uniform grid over the flattened triangles already taken, for the overlap test.
class OverlapGrid {
  public:
    OverlapGrid(float cell) : cell_(cell) {}
    bool hits(const std::array<Vec2, 3>& tri, const std::vector<std::array<Vec2, 3>>& flat,
              float eps) {
        const Box2 box = boxOf(tri);
        bool found = false;
        forCells(box, [&](std::uint64_t key) {
            auto it = cells_.find(key);
            if (found || it == cells_.end())
                return;
            for (int other : it->second) {
                // Boxes apart leave the triangles apart: the edges' test would find a gap.
                const Box2& b = boxes_[other];
                if (b.hs < box.ls || box.hs < b.ls || b.ht < box.lt || box.ht < b.lt)
                    continue;
                if (overlap(tri, flat[other], eps)) {
                    found = true;
                    return;
                }
            }
        });
        return found;
    }
    void add(const std::array<Vec2, 3>& tri, int id) {
        const Box2 box = boxOf(tri);
        if (boxes_.size() <= static_cast<std::size_t>(id))
            boxes_.resize(static_cast<std::size_t>(id) + 1);
        boxes_[id] = box;
        forCells(box, [&](std::uint64_t key) { cells_[key].push_back(id); });
    }

  private:
    template <typename F> void forCells(const Box2& box, F f) {
        auto i0 = static_cast<std::int64_t>(std::floor(box.ls / cell_));
        auto i1 = static_cast<std::int64_t>(std::floor(box.hs / cell_));
        auto j0 = static_cast<std::int64_t>(std::floor(box.lt / cell_));
        auto j1 = static_cast<std::int64_t>(std::floor(box.ht / cell_));
        // A sliver across a huge chart is checked cell by cell only up to a bound.
        if ((i1 - i0 + 1) * (j1 - j0 + 1) > 4096) {
            i1 = std::min(i1, i0 + 63);
            j1 = std::min(j1, j0 + 63);
        }
        for (std::int64_t j = j0; j <= j1; ++j)
            for (std::int64_t i = i0; i <= i1; ++i)
                f(static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ULL ^
                  static_cast<std::uint64_t>(j));
    }
    float cell_;
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
    std::vector<Box2> boxes_; // by id
};

// Flattens one group along its mean normal, taking triangles outwards from the first while
// they keep their facing and overlap nothing taken; the rest is returned for charts of its own.
// Only the group's own entries of inGroup are read or written (groupOf tells them), so groups
// can be flattened side by side.
std::vector<int> flattenGroup(const std::vector<MeshTriangle>& triangles, const Mesh& mesh,
                              const std::vector<int>& groupOf, const std::vector<int>& group,
                              std::vector<int>& inGroup, int mark, FlatChart& chart) {
    Vec3 sum{};
    float edge = 0;
    for (int t : group) {
        sum = sum + mesh.normal[t] * mesh.area[t];
        edge += std::sqrt(mesh.area[t]);
    }
    Vec3 normal = normalize(sum);
    const int seed = group.front();
    if (length(normal) == 0 || dot(normal, mesh.normal[seed]) < keepCosine)
        normal = length(mesh.normal[seed]) > 0 ? mesh.normal[seed] : Vec3{0, 1, 0};
    const Frame frame = frameAround(normal);
    auto flatten = [&](int t) {
        std::array<Vec2, 3> f;
        for (int k = 0; k < 3; ++k)
            f[k] = {dot(triangles[t].p[k], frame.s), dot(triangles[t].p[k], frame.t)};
        return f;
    };
    const float meanEdge = std::max(edge / group.size() * 1.5f, 1e-20f);
    OverlapGrid grid(meanEdge);
    const float eps = meanEdge * 1e-7f;
    std::vector<int> taken, rest;
    std::vector<std::array<Vec2, 3>> flat;
    // Breadth first over the group's own adjacency, from the seed.
    std::vector<int> queue{seed};
    inGroup[seed] = mark + 1; // queued
    for (std::size_t q = 0; q < queue.size(); ++q) {
        int t = queue[q];
        std::array<Vec2, 3> f = flatten(t);
        bool degenerate = length(mesh.normal[t]) == 0;
        // Clockwise from the front is clockwise in the frame seen along the normal.
        bool keeps = degenerate ||
                     (dot(mesh.normal[t], normal) >= keepCosine && cross2(f[0], f[1], f[2]) < 0);
        if (t != seed && (!keeps || (!degenerate && grid.hits(f, flat, eps)))) {
            rest.push_back(t);
            continue;
        }
        if (!degenerate)
            grid.add(f, static_cast<int>(flat.size()));
        taken.push_back(t);
        flat.push_back(f);
        for (int m : mesh.neighbours(t))
            if (groupOf[m] == groupOf[t] && inGroup[m] == mark) {
                inGroup[m] = mark + 1;
                queue.push_back(m);
            }
    }
    for (int t : group)
        if (inGroup[t] == mark)
            rest.push_back(t); // not reached through taken triangles
    chart.triangles = std::move(taken);
    chart.flat = std::move(flat);
    return rest;
}

} // namespace

void fitRectangle(FlatChart& chart) {
    std::vector<Vec2> points;
    for (const auto& f : chart.flat)
        points.insert(points.end(), f.begin(), f.end());
    std::sort(points.begin(), points.end(),
              [](Vec2 a, Vec2 b) { return a.s != b.s ? a.s < b.s : a.t < b.t; });
    // Convex hull (monotone chain).
    std::vector<Vec2> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross2(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross2(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    float bestArea = 1e38f;
    Vec2 bestAxis{1, 0};
    for (std::size_t i = 0; i < hull.size(); ++i) {
        Vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
        float len = std::hypot(b.s - a.s, b.t - a.t);
        if (len == 0)
            continue;
        Vec2 axis{(b.s - a.s) / len, (b.t - a.t) / len};
        float ls = 1e30f, hs = -1e30f, lt = 1e30f, ht = -1e30f;
        for (Vec2 p : hull) {
            float s = p.s * axis.s + p.t * axis.t, t = p.t * axis.s - p.s * axis.t;
            ls = std::min(ls, s);
            hs = std::max(hs, s);
            lt = std::min(lt, t);
            ht = std::max(ht, t);
        }
        float area = (hs - ls) * (ht - lt);
        if (area < bestArea * 0.999f) {
            bestArea = area;
            bestAxis = axis;
        }
    }
    auto turn = [&](Vec2 p) {
        return Vec2{p.s * bestAxis.s + p.t * bestAxis.t, p.t * bestAxis.s - p.s * bestAxis.t};
    };
    float ls = 1e30f, hs = -1e30f, lt = 1e30f, ht = -1e30f;
    for (auto& f : chart.flat)
        for (Vec2& p : f) {
            p = turn(p);
            ls = std::min(ls, p.s);
            hs = std::max(hs, p.s);
            lt = std::min(lt, p.t);
            ht = std::max(ht, p.t);
        }
    const bool tall = ht - lt > hs - ls;
    for (auto& f : chart.flat)
        for (Vec2& p : f)
            p = tall ? Vec2{p.t - lt, hs - p.s} : Vec2{p.s - ls, p.t - lt};
    chart.extent = tall ? Vec2{ht - lt, hs - ls} : Vec2{hs - ls, ht - lt};
}

std::vector<FlatChart> growCharts(const std::vector<MeshTriangle>& triangles,
                                  const BakeContext& context) {
    const Mesh mesh = buildMesh(triangles);
    const std::vector<int> chartOf = groupTriangles(mesh);
    int groups = 0;
    for (int c : chartOf)
        groups = std::max(groups, c + 1);
    std::vector<std::vector<int>> members(groups);
    // Members in growth order would be better seeds; the largest triangle leads instead.
    for (std::size_t t = 0; t < chartOf.size(); ++t)
        members[chartOf[t]].push_back(static_cast<int>(t));
    for (auto& group : members)
        std::stable_sort(group.begin(), group.end(),
                         [&](int a, int b) { return mesh.area[a] > mesh.area[b]; });

    // Each group on a thread of its own, its charts kept in order; all in group order.
    std::vector<std::vector<FlatChart>> chartsOf(groups);
    std::vector<int> inGroup(triangles.size(), -1);
    parallelFor(members.size(), context, [&](std::size_t g) {
        std::vector<FlatChart>& charts = chartsOf[g];
        int mark = 0;
        // One chart from the group's first triangle outwards; what it could not take is
        // returned.
        auto chartFrom = [&](const std::vector<int>& group) {
            mark += 2;
            for (int t : group)
                inGroup[t] = mark;
            FlatChart chart;
            std::vector<int> rest =
                flattenGroup(triangles, mesh, chartOf, group, inGroup, mark, chart);
            fitRectangle(chart);
            charts.push_back(std::move(chart));
            return rest;
        };
        std::vector<int> pending = std::move(members[g]);
        for (int pass = 0; !pending.empty(); ++pass) {
            // Each pass reads all that is left, so a group that splits again and again (copies
            // of one triangle, layers that overlap once flattened) would take time growing with
            // the square of its size: past a bound, each triangle left is a chart of its own.
            if (pass == maxGroupPasses) {
                for (int t : pending)
                    chartFrom({t});
                break;
            }
            std::vector<int> rest = chartFrom(pending);
            std::stable_sort(rest.begin(), rest.end(),
                             [&](int a, int b) { return mesh.area[a] > mesh.area[b]; });
            pending = std::move(rest);
        }
    });
    std::vector<FlatChart> charts;
    for (std::vector<FlatChart>& some : chartsOf)
        for (FlatChart& chart : some)
            charts.push_back(std::move(chart));
    return charts;
}
