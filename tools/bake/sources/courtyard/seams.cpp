#include "tools/bake/sources/courtyard/seams.h"
#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

constexpr float cellSize = 64;

struct CornerGrid {
    std::vector<Vec3> corners;
    std::unordered_map<std::int64_t, std::vector<int>> cells;

    static std::int64_t key(int x, int y, int z) {
        return (static_cast<std::int64_t>(x) * 73856093) ^
               (static_cast<std::int64_t>(y) * 19349663) ^
               (static_cast<std::int64_t>(z) * 83492791);
    }
    static int cell(float v) { return static_cast<int>(std::floor(v / cellSize)); }

    void add(Vec3 p) {
        cells[key(cell(p.x), cell(p.y), cell(p.z))].push_back(static_cast<int>(corners.size()));
        corners.push_back(p);
    }

    // Corners near the segment ab, as ids in increasing order.
    std::vector<int> near(Vec3 a, Vec3 b) const {
        std::vector<int> ids;
        const float m = seamTolerance;
        for (int x = cell(std::min(a.x, b.x) - m); x <= cell(std::max(a.x, b.x) + m); ++x)
            for (int y = cell(std::min(a.y, b.y) - m); y <= cell(std::max(a.y, b.y) + m); ++y)
                for (int z = cell(std::min(a.z, b.z) - m); z <= cell(std::max(a.z, b.z) + m); ++z) {
                    auto it = cells.find(key(x, y, z));
                    if (it != cells.end())
                        ids.insert(ids.end(), it->second.begin(), it->second.end());
                }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    }
};

} // namespace

void closeSeams(std::vector<Face>& faces, const BakeContext& context) {
    CornerGrid grid;
    for (const Face& face : faces)
        for (const Polygon2& polygon : face.polygons)
            for (Vec2 p : polygon)
                grid.add(facePoint(face, p));

    parallelFor(faces.size(), context.threads, [&](std::size_t f) {
        Face& face = faces[f];
        for (Polygon2& polygon : face.polygons) {
            Polygon2 closed;
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                Vec2 a2 = polygon[i], b2 = polygon[(i + 1) % polygon.size()];
                Vec3 a = facePoint(face, a2), b = facePoint(face, b2);
                Vec3 ab = b - a;
                float len = length(ab);
                closed.push_back(a2);
                if (len <= 2 * seamTolerance)
                    continue;
                // Corners strictly inside the edge, ordered along it.
                std::vector<std::pair<float, Vec3>> inside;
                for (int id : grid.near(a, b)) {
                    Vec3 q = grid.corners[id];
                    float along = dot(q - a, ab) / len;
                    if (along <= seamTolerance || along >= len - seamTolerance)
                        continue;
                    if (length(q - (a + ab * (along / len))) > seamTolerance)
                        continue;
                    inside.push_back({along, q});
                }
                std::sort(inside.begin(), inside.end(),
                          [](const auto& x, const auto& y) { return x.first < y.first; });
                float last = -1;
                for (const auto& [along, q] : inside) {
                    if (along - last <= seamTolerance)
                        continue;
                    last = along;
                    // The point on the edge itself, in the face's own coordinates.
                    float k = along / len;
                    closed.push_back({a2.s + (b2.s - a2.s) * k, a2.t + (b2.t - a2.t) * k});
                }
            }
            polygon = std::move(closed);
        }
    });
}
