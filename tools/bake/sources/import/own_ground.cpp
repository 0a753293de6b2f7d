/*
 * Finds the wide flat pieces at the foot of a model and cuts them along a rectangle. ownGround
 * measures the welded pieces, takes those that are not flat as the body, and compares the flat
 * ones with it. splitGround then uses the flags it returns, which must match the triangle list by
 * index.
 */
#include "tools/bake/sources/import/own_ground.h"
#include "tools/bake/sources/import/pieces.h"

#include <algorithm>
#include <functional>

namespace {

constexpr float flatShare = 0.01f;   // of its width a ground piece may rise
constexpr float bottomShare = 0.05f; // of the body's height a ground may lie above its foot

// Starts inside out, so the first add sets both ends and empty() holds until then.
struct Extent {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void add(const Extent& e) {
        lo = {std::min(lo.x, e.lo.x), std::min(lo.y, e.lo.y), std::min(lo.z, e.lo.z)};
        hi = {std::max(hi.x, e.hi.x), std::max(hi.y, e.hi.y), std::max(hi.z, e.hi.z)};
    }
    bool empty() const { return lo.x > hi.x; }
    float width() const { return std::max(hi.x - lo.x, hi.z - lo.z); }
};

struct Corner {
    Vec3 p, n;
    Vec2 uv;
};
using Polygon = std::vector<Corner>;

Corner between(const Corner& a, const Corner& b, float t) {
    // A blend of two unit normals is shorter than one, hence the normalize.
    return {a.p + (b.p - a.p) * t,
            normalize(a.n + (b.n - a.n) * t),
            {a.uv.s + (b.uv.s - a.uv.s) * t, a.uv.t + (b.uv.t - a.uv.t) * t}};
}

// The parts of a convex polygon where side(p) >= 0 and where it is below.
void cut(const Polygon& polygon, const std::function<float(Vec3)>& side, Polygon& in,
         Polygon& out) {
    in.clear();
    out.clear();
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        const Corner& a = polygon[k];
        const Corner& b = polygon[(k + 1) % polygon.size()];
        const float da = side(a.p), db = side(b.p);
        (da >= 0 ? in : out).push_back(a);
        if ((da >= 0) != (db >= 0)) {
            // The signs differ, so da - db is not zero: da = 3 and db = -1 cut at 0.75 of the way.
            // Both parts get the same corner and meet without a gap.
            const Corner c = between(a, b, da / (da - db));
            in.push_back(c);
            out.push_back(c);
        }
    }
}

void addFan(const Polygon& polygon, const MeshTriangle& from, std::vector<MeshTriangle>& to) {
    for (std::size_t k = 2; k < polygon.size(); ++k) {
        // The copy carries over what is not per corner, such as the material.
        MeshTriangle tri = from;
        const Corner* c[3] = {&polygon[0], &polygon[k - 1], &polygon[k]};
        for (int j = 0; j < 3; ++j) {
            tri.p[j] = c[j]->p;
            tri.n[j] = c[j]->n;
            tri.uv[j] = c[j]->uv;
        }
        if (length(cross(tri.p[2] - tri.p[0], tri.p[1] - tri.p[0])) > 0)
            to.push_back(tri);
    }
}

} // namespace

std::vector<bool> ownGround(const std::vector<MeshTriangle>& triangles) {
    // A plate that shares a welded point with the body is one piece with it, and so is not found
    // as ground.
    const WeldedCorners welded = weldCorners(triangles);
    std::vector<Extent> pieces(welded.pieces);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (const Vec3& p : triangles[t].p)
            pieces[welded.piece[t]].add({p, p});
    std::vector<bool> flat(pieces.size());
    Extent body;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Extent& e = pieces[k];
        // A piece 1000 wide may rise 10.
        flat[k] = e.hi.y - e.lo.y <= flatShare * e.width();
        if (!flat[k])
            body.add(e);
    }
    std::vector<bool> ground(triangles.size(), false);
    if (body.empty())
        return ground;
    // For a body from 0 to 200 in height, this is 10.
    const float top = body.lo.y + bottomShare * (body.hi.y - body.lo.y);
    std::vector<bool> isGround(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k)
        isGround[k] =
            flat[k] && pieces[k].width() >= ownGroundWidths * body.width() && pieces[k].hi.y <= top;
    for (std::size_t t = 0; t < triangles.size(); ++t)
        ground[t] = isGround[welded.piece[t]];
    return ground;
}

void splitGround(std::vector<MeshTriangle>& triangles, const std::vector<bool>& ground, Vec3 lo,
                 Vec3 hi) {
    // Each gives the distance inside one edge, negative beyond it.
    const std::function<float(Vec3)> sides[] = {
        [&](Vec3 p) { return p.x - lo.x; }, [&](Vec3 p) { return hi.x - p.x; },
        [&](Vec3 p) { return p.z - lo.z; }, [&](Vec3 p) { return hi.z - p.z; }};
    std::vector<MeshTriangle> out;
    Polygon in, outside;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const MeshTriangle& tri = triangles[t];
        if (!ground[t]) {
            out.push_back(tri);
            continue;
        }
        Polygon polygon;
        for (int k = 0; k < 3; ++k)
            polygon.push_back({tri.p[k], tri.n[k], tri.uv[k]});
        for (const auto& side : sides) {
            cut(polygon, side, in, outside);
            addFan(outside, tri, out);
            // Only what is inside so far goes on to the next edge, so the parts cut off do not
            // overlap.
            polygon = in;
        }
        addFan(polygon, tri, out);
    }
    // The flags in `ground` no longer match the list after this.
    triangles = std::move(out);
}
