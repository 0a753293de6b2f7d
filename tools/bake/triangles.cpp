#include "tools/bake/triangles.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

} // namespace

std::vector<Triangle> triangulate(const std::vector<Face>& faces) {
    std::vector<int> order(faces.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return faces[x].textureId < faces[y].textureId; });
    std::vector<Triangle> triangles;
    for (int f : order) {
        const Face& face = faces[f];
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
            // Corners in the middle of an edge: fan from the centre, so that no triangle is
            // degenerate and every corner is a vertex.
            Vec2 c{};
            for (Vec2 p : polygon)
                c = {c.s + p.s / polygon.size(), c.t + p.t / polygon.size()};
            for (std::size_t i = 0; i < polygon.size(); ++i)
                emit(c, polygon[i], polygon[(i + 1) % polygon.size()]);
        }
    }
    return triangles;
}
