/*
 * Gives corners at the same rounded position one number, then joins the points of each triangle
 * with union-find, so that triangles linked through shared points get the same piece number.
 */
#include "tools/bake/sources/import/pieces.h"

#include <algorithm>
#include <cmath>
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
    // Points i at its grandparent on the way up, which keeps later searches short.
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

} // namespace

WeldedCorners weldCorners(const std::vector<MeshTriangle>& triangles) {
    const std::size_t n = triangles.size();
    float extent = 0;
    for (const MeshTriangle& t : triangles)
        for (const Vec3& p : t.p)
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    // Scales with the largest coordinate: 500 gives cells of 0.0005, and keys stay near a million
    // at most. The 1 avoids dividing by zero when all corners lie at the origin.
    const double cell = extent > 0 ? extent * 1e-6 : 1;
    std::unordered_map<PointKey, int, PointHash> points;
    WeldedCorners out;
    out.point.resize(n * 3);
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = triangles[t].p[k];
            const PointKey key{std::llround(p.x / cell), std::llround(p.y / cell),
                               std::llround(p.z / cell)};
            // emplace keeps the number of a known point, so numbers run from 0 without gaps.
            out.point[t * 3 + k] = points.emplace(key, int(points.size())).first->second;
        }
    std::vector<int> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 1; k < 3; ++k)
            parent[findRoot(parent, out.point[t * 3 + k])] = findRoot(parent, out.point[t * 3]);
    // Pieces are numbered in the order their first triangle appears.
    std::unordered_map<int, int> number; // root -> piece
    out.piece.resize(n);
    for (std::size_t t = 0; t < n; ++t)
        out.piece[t] =
            number.emplace(findRoot(parent, out.point[t * 3]), int(number.size())).first->second;
    out.pieces = static_cast<int>(number.size());
    return out;
}
