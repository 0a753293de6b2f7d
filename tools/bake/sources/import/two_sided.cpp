#include "tools/bake/sources/import/two_sided.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace {

struct PointKey {
    std::int64_t x, y, z;
    bool operator==(const PointKey&) const = default;
};

struct PointHash {
    std::size_t operator()(const PointKey& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (std::int64_t v : {k.x, k.y, k.z})
            h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

} // namespace

std::vector<bool> openPieces(const std::vector<MeshTriangle>& triangles, double openShare) {
    const std::size_t n = triangles.size();
    // Corners closer than a millionth of the model's size are one point.
    float extent = 0;
    for (const MeshTriangle& t : triangles)
        for (const Vec3& p : t.p)
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const double cell = extent > 0 ? extent * 1e-6 : 1;
    std::unordered_map<PointKey, int, PointHash> points;
    std::vector<int> corner(n * 3);
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = triangles[t].p[k];
            const PointKey key{std::llround(p.x / cell), std::llround(p.y / cell),
                               std::llround(p.z / cell)};
            corner[t * 3 + k] = points.emplace(key, int(points.size())).first->second;
        }
    std::vector<int> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::unordered_map<std::uint64_t, int> edges; // welded edge -> triangles on it
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            const int a = corner[t * 3 + k], b = corner[t * 3 + (k + 1) % 3];
            parent[findRoot(parent, a)] = findRoot(parent, b);
            const auto lo = static_cast<std::uint64_t>(std::min(a, b));
            const auto hi = static_cast<std::uint64_t>(std::max(a, b));
            ++edges[lo << 32 | hi];
        }
    std::unordered_map<int, std::pair<long, long>> pieces; // root -> edges, open edges
    for (const auto& [key, count] : edges) {
        auto& piece = pieces[findRoot(parent, static_cast<int>(key >> 32))];
        ++piece.first;
        piece.second += count == 1;
    }
    std::vector<bool> open(n);
    for (std::size_t t = 0; t < n; ++t) {
        const auto& piece = pieces[findRoot(parent, corner[t * 3])];
        open[t] = static_cast<double>(piece.second) > openShare * static_cast<double>(piece.first);
    }
    return open;
}

std::size_t addBackSides(ImportedScene& scene) {
    const std::vector<bool> open = openPieces(scene.triangles);
    const std::size_t n = scene.triangles.size();
    std::vector<MeshTriangle> backs;
    for (std::size_t t = 0; t < n; ++t) {
        const MeshTriangle& front = scene.triangles[t];
        const bool twoSided = front.material >= 0 &&
                              front.material < static_cast<int>(scene.materials.size()) &&
                              scene.materials[front.material].twoSided;
        if (!twoSided && !open[t])
            continue;
        MeshTriangle back = front;
        for (int k = 0; k < 3; ++k) {
            const int from = (3 - k) % 3;
            back.p[k] = front.p[from];
            back.n[k] = -front.n[from];
            back.uv[k] = front.uv[from];
        }
        backs.push_back(back);
    }
    scene.triangles.insert(scene.triangles.end(), backs.begin(), backs.end());
    return backs.size();
}
