#include "tools/bake/sources/import/own_ground.h"
#include "tools/bake/sources/import/pieces.h"

#include <algorithm>

namespace {

constexpr float flatShare = 0.01f;   // of its width a ground piece may rise
constexpr float bottomShare = 0.05f; // of the body's height a ground may lie above its foot

struct Extent {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void add(const Extent& e) {
        lo = {std::min(lo.x, e.lo.x), std::min(lo.y, e.lo.y), std::min(lo.z, e.lo.z)};
        hi = {std::max(hi.x, e.hi.x), std::max(hi.y, e.hi.y), std::max(hi.z, e.hi.z)};
    }
    bool empty() const { return lo.x > hi.x; }
    float width() const { return std::max(hi.x - lo.x, hi.z - lo.z); }
};

} // namespace

std::vector<bool> ownGround(const std::vector<MeshTriangle>& triangles) {
    const WeldedCorners welded = weldCorners(triangles);
    std::vector<Extent> pieces(welded.pieces);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (const Vec3& p : triangles[t].p)
            pieces[welded.piece[t]].add({p, p});
    std::vector<bool> flat(pieces.size());
    Extent body;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Extent& e = pieces[k];
        flat[k] = e.hi.y - e.lo.y <= flatShare * e.width();
        if (!flat[k])
            body.add(e);
    }
    std::vector<bool> ground(triangles.size(), false);
    if (body.empty())
        return ground;
    const float top = body.lo.y + bottomShare * (body.hi.y - body.lo.y);
    std::vector<bool> isGround(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k)
        isGround[k] =
            flat[k] && pieces[k].width() >= ownGroundWidths * body.width() && pieces[k].hi.y <= top;
    for (std::size_t t = 0; t < triangles.size(); ++t)
        ground[t] = isGround[welded.piece[t]];
    return ground;
}
