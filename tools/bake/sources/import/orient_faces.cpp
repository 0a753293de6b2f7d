#include "tools/bake/sources/import/orient_faces.h"
#include "tools/bake/sources/import/pieces.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

void turnRound(MeshTriangle& t) {
    std::swap(t.p[1], t.p[2]);
    std::swap(t.n[1], t.n[2]);
    std::swap(t.uv[1], t.uv[2]);
}

} // namespace

std::size_t orientFaces(Model& scene) {
    std::vector<MeshTriangle>& triangles = scene.triangles;
    const std::size_t n = triangles.size();
    const WeldedCorners welded = weldCorners(triangles);
    auto point = [&](std::size_t t, int k) { return welded.point[t * 3 + k % 3]; };
    // Each edge's triangles, with the corner the edge starts at.
    std::unordered_map<std::uint64_t, std::vector<std::pair<int, int>>> edges;
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k)
            edges[edgeKey(point(t, k), point(t, k + 1))].push_back({int(t), k});
    std::vector<bool> closed(welded.pieces, true);
    for (const auto& [key, on] : edges)
        if (on.size() != 2)
            closed[welded.piece[on[0].first]] = false;

    // Over the shared edges of a closed piece: a neighbour that runs the edge the same way as
    // its triangle is wound the other way.
    std::vector<signed char> flip(n, -1); // -1 not reached yet, 0 kept, 1 turned
    std::vector<int> stack;
    for (std::size_t start = 0; start < n; ++start) {
        if (flip[start] >= 0 || !closed[welded.piece[start]])
            continue;
        flip[start] = 0;
        stack.push_back(int(start));
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            for (int k = 0; k < 3; ++k) {
                for (const auto& [u, j] : edges[edgeKey(point(t, k), point(t, k + 1))]) {
                    if (u == t || flip[u] >= 0)
                        continue;
                    const bool sameWay = point(u, j) == point(t, k);
                    flip[u] = static_cast<signed char>(sameWay ? !flip[t] : flip[t]);
                    stack.push_back(u);
                }
            }
        }
    }
    // Six times each closed piece's volume as it will be wound: negative when inside out.
    std::vector<double> volume(welded.pieces, 0);
    for (std::size_t t = 0; t < n; ++t) {
        if (flip[t] < 0)
            continue;
        const MeshTriangle& tri = triangles[t];
        // Clockwise corners: the drawn side is the side of cross(p2 - p0, p1 - p0).
        const double v = dot(tri.p[0], cross(tri.p[2], tri.p[1]));
        volume[welded.piece[t]] += flip[t] ? -v : v;
    }
    std::size_t turned = 0;
    for (std::size_t t = 0; t < n; ++t) {
        MeshTriangle& tri = triangles[t];
        if (flip[t] >= 0 && (flip[t] != 0) != (volume[welded.piece[t]] < 0)) {
            turnRound(tri);
            ++turned;
        }
        const Vec3 facing = cross(tri.p[2] - tri.p[0], tri.p[1] - tri.p[0]);
        for (Vec3& normal : tri.n)
            if (dot(normal, facing) < 0)
                normal = -normal;
    }
    return turned;
}
