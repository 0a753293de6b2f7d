#include "tools/bake/sources/courtyard/seams.h"
#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float cellSize = 64;

// The corners of all faces by the cell of the grid they lie in, the cells' keys hashed to
// buckets; each bucket's corners in id order.
class CornerGrid {
  public:
    CornerGrid(const std::vector<Face>& faces, const BakeContext& context) {
        std::vector<std::size_t> first(faces.size() + 1, 0);
        for (std::size_t f = 0; f < faces.size(); ++f) {
            first[f + 1] = first[f];
            for (const Polygon2& polygon : faces[f].polygons)
                first[f + 1] += polygon.size();
        }
        corners.resize(first.back());
        std::vector<Entry> byId(corners.size());
        while (2 * (mask_ + 1) < corners.size())
            mask_ = 2 * mask_ + 1;
        // In runs of faces, and in parts of buckets below, so that a small scene stays on one
        // thread.
        constexpr std::size_t runFaces = 4096;
        parallelFor((faces.size() + runFaces - 1) / runFaces, context, [&](std::size_t r) {
            for (std::size_t f = r * runFaces; f < std::min(faces.size(), (r + 1) * runFaces);
                 ++f) {
                std::size_t id = first[f];
                for (const Polygon2& polygon : faces[f].polygons)
                    for (Vec2 p : polygon) {
                        const Vec3 q = corners[id] = facePoint(faces[f], p);
                        const std::int64_t k = key(cell(q.x), cell(q.y), cell(q.z));
                        byId[id] = {k, static_cast<int>(id), bucket(k)};
                        ++id;
                    }
            }
        });
        // Sorted by bucket: each thread takes a range of buckets and reads every corner.
        const std::size_t buckets = static_cast<std::size_t>(mask_) + 1;
        const std::size_t parts =
            std::min<std::size_t>(threadCount(context.threads), 1 + corners.size() / (1 << 18));
        auto inPart = [&](std::size_t part, auto&& visit) {
            const std::size_t lo = buckets * part / parts, hi = buckets * (part + 1) / parts;
            for (const Entry& e : byId)
                if (e.bucket >= lo && e.bucket < hi)
                    visit(e);
        };
        start_.assign(buckets + 1, 0);
        parallelFor(parts, context, [&](std::size_t part) {
            inPart(part, [&](const Entry& e) { ++start_[e.bucket + 1]; });
        });
        for (std::size_t b = 0; b < buckets; ++b)
            start_[b + 1] += start_[b];
        std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
        entries_.resize(corners.size());
        parallelFor(parts, context, [&](std::size_t part) {
            inPart(part, [&](const Entry& e) { entries_[next[e.bucket]++] = e; });
        });
    }

    // Corners near the segment ab, as ids in increasing order, in place of what ids held.
    void near(Vec3 a, Vec3 b, std::vector<int>& ids) const {
        ids.clear();
        const float m = seamTolerance;
        for (int x = cell(std::min(a.x, b.x) - m); x <= cell(std::max(a.x, b.x) + m); ++x)
            for (int y = cell(std::min(a.y, b.y) - m); y <= cell(std::max(a.y, b.y) + m); ++y)
                for (int z = cell(std::min(a.z, b.z) - m); z <= cell(std::max(a.z, b.z) + m); ++z) {
                    const std::int64_t k = key(x, y, z);
                    const std::uint32_t bk = bucket(k);
                    for (std::uint32_t i = start_[bk]; i < start_[bk + 1]; ++i)
                        if (entries_[i].key == k)
                            ids.push_back(entries_[i].id);
                }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }

    // By id: faces, their polygons and corners in order.
    std::vector<Vec3> corners;

  private:
    struct Entry {
        std::int64_t key;
        int id;
        std::uint32_t bucket;
    };
    static int cell(float v) { return static_cast<int>(std::floor(v / cellSize)); }
    // Cells may share a key: a segment is then offered the other cell's corners too, and the
    // distance tests keep only those on it.
    static std::int64_t key(int x, int y, int z) {
        return (static_cast<std::int64_t>(x) * 73856093) ^
               (static_cast<std::int64_t>(y) * 19349663) ^
               (static_cast<std::int64_t>(z) * 83492791);
    }
    std::uint32_t bucket(std::int64_t key) const {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(key) * 0x9e3779b97f4a7c15ULL >>
                                          32) &
               mask_;
    }

    std::uint32_t mask_ = 0;           // buckets - 1, a power of two less one
    std::vector<std::uint32_t> start_; // per bucket, its first entry, and one past
    std::vector<Entry> entries_;       // by bucket, then id
};

} // namespace

void closeSeams(std::vector<Face>& faces, const BakeContext& context) {
    const CornerGrid grid(faces, context);

    // In runs of faces, each run with buffers of its own.
    constexpr std::size_t runFaces = 256;
    parallelFor((faces.size() + runFaces - 1) / runFaces, context, [&](std::size_t r) {
        std::vector<int> near;
        std::vector<std::pair<float, Vec3>> inside;
        for (std::size_t f = r * runFaces; f < std::min(faces.size(), (r + 1) * runFaces); ++f) {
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
                    inside.clear();
                    grid.near(a, b, near);
                    for (int id : near) {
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
        }
    });
}
