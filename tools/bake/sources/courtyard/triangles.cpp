#include "tools/bake/sources/courtyard/triangles.h"

#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// True when some corner lies on the straight line through its neighbours.
bool hasStraightCorner(const Polygon2& polygon) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 a = polygon[(i + n - 1) % n], b = polygon[i], c = polygon[(i + 1) % n];
        float turn = (b.s - a.s) * (c.t - b.t) - (b.t - a.t) * (c.s - b.s);
        float scale = std::hypot(b.s - a.s, b.t - a.t) * std::hypot(c.s - b.s, c.t - b.t);
        if (turn <= 1e-4f * scale)
            return true;
    }
    return false;
}

// Smallest angle's sine of the counter-clockwise triangle (a, b, c), 0 when it is degenerate.
float earQuality(Vec2 a, Vec2 b, Vec2 c) {
    float twice = (b.s - a.s) * (c.t - a.t) - (b.t - a.t) * (c.s - a.s);
    if (twice <= 0)
        return 0;
    float ab = std::hypot(b.s - a.s, b.t - a.t), bc = std::hypot(c.s - b.s, c.t - b.t);
    float ca = std::hypot(a.s - c.s, a.t - c.t);
    // The sine of the angle at each corner is twice the area over its two sides.
    float sa = twice / (ab * ca), sb = twice / (ab * bc), sc = twice / (bc * ca);
    float q = std::min({sa, sb, sc});
    return q > 1e-4f ? q : 0;
}

// Appends the triangles of face f.
void triangulateFace(const Face& face, int f, std::vector<Triangle>& triangles) {
    for (const Polygon2& polygon : face.polygons) {
        // Counter-clockwise in (s, t) is counter-clockwise seen from the normal's side, so
        // each triangle is emitted reversed to be clockwise from there.
        auto emit = [&](Vec2 p0, Vec2 p1, Vec2 p2) {
            triangles.push_back(
                {facePoint(face, p0), facePoint(face, p2), facePoint(face, p1), p0, p2, p1, f});
        };
        if (!hasStraightCorner(polygon)) {
            for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
                emit(polygon[0], polygon[i], polygon[i + 1]);
            continue;
        }
        // Corners in the middle of an edge: clip ears, best-shaped first, so that no
        // triangle is degenerate and every corner is a vertex of the triangles.
        std::vector<Vec2> rest = polygon;
        while (rest.size() >= 3) {
            std::size_t best = rest.size();
            float bestQuality = 0;
            for (std::size_t i = 0; i < rest.size(); ++i) {
                float q = earQuality(rest[(i + rest.size() - 1) % rest.size()], rest[i],
                                     rest[(i + 1) % rest.size()]);
                if (q > bestQuality) {
                    bestQuality = q;
                    best = i;
                }
            }
            if (best == rest.size())
                break; // only a straight line is left
            emit(rest[(best + rest.size() - 1) % rest.size()], rest[best],
                 rest[(best + 1) % rest.size()]);
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(best));
        }
    }
}

} // namespace

std::vector<Triangle> triangulate(const std::vector<Face>& faces, const BakeContext& context) {
    std::map<int, std::vector<int>> byTexture;
    for (std::size_t f = 0; f < faces.size(); ++f)
        byTexture[faces[f].textureId].push_back(static_cast<int>(f));
    std::vector<int> order;
    order.reserve(faces.size());
    for (const auto& [texture, members] : byTexture)
        order.insert(order.end(), members.begin(), members.end());
    // Runs of faces on all threads, joined in order.
    constexpr std::size_t runFaces = 4096;
    std::vector<std::vector<Triangle>> runs((order.size() + runFaces - 1) / runFaces);
    parallelFor(runs.size(), context, [&](std::size_t r) {
        const std::size_t end = std::min(order.size(), (r + 1) * runFaces);
        for (std::size_t k = r * runFaces; k < end; ++k)
            triangulateFace(faces[order[k]], order[k], runs[r]);
    });
    std::vector<std::size_t> first(runs.size() + 1, 0);
    for (std::size_t r = 0; r < runs.size(); ++r)
        first[r + 1] = first[r] + runs[r].size();
    std::vector<Triangle> triangles(first.back());
    parallelFor(runs.size(), context, [&](std::size_t r) {
        std::copy(runs[r].begin(), runs[r].end(), triangles.begin() + first[r]);
        runs[r] = {};
    });
    return triangles;
}
