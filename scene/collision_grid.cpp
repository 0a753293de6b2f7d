/*
 * Lists triangles by ground cell, then answers each query by testing only the triangles of the
 * cells it touches. The constructor fills first_ and triangles_ once, and the const queries only
 * read them, so the referenced vertices must not change afterwards. floorBelow meets a vertical
 * line with the triangles of one cell. pushOut treats the body as a column of balls and shifts it
 * sideways by what closestOnTriangle reports.
 */
#include "scene/collision_grid.h"

#include <algorithm>
#include <cmath>

namespace {

// Enough cells that each holds a few triangles, not so many that a large triangle fills memory.
constexpr double trianglesPerCell = 4;
constexpr double maxCells = 1 << 20;
constexpr float smallestCell = 8; // a third of a metre or so: no finer than a body needs
// Each round corrects one contact, so a corner between two walls usually takes two rounds; overlap
// left after the last is not resolved in that call.
constexpr int pushRounds = 4;

struct V {
    double x, y, z;
};
V v(const Vector3& p) {
    return {p.x, p.y, p.z};
}
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V operator+(V a, V b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V operator*(V a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The point of triangle abc nearest to p (the regions of the triangle's edges and corners).
V closestOnTriangle(V p, V a, V b, V c) {
    const V ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const V bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // vc, vb and va are unscaled weights of c, b and a; one at or below zero puts p on or beyond
    // the opposite edge. d1 - d3 is the squared length of ab: with ab 4 long and p one unit along
    // it, d1 = 4, d3 = -12 and the fraction is 4 / 16 = 0.25.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const V cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denominator = 1 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

} // namespace

CollisionGrid::CollisionGrid(std::span<const Vector3> vertices)
    : vertices_(vertices.first(vertices.size() / 3 * 3)) {
    const std::size_t count = triangleCount();
    // first_ stays empty, which is how floorBelow and pushOut know there is nothing to search.
    if (count == 0)
        return;
    float x0 = vertices_[0].x, x1 = x0, z0 = vertices_[0].z, z1 = z0;
    for (const Vector3& p : vertices_) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    // A side counts as at least 1, so a scene flat in x or z still has an area. 400 triangles over
    // 1000 by 1000 units aim at 100 cells: cell_ is 100, and the + 1 for the far edge makes 11
    // columns and 11 rows.
    const double area = std::max(double(x1 - x0), 1.0) * std::max(double(z1 - z0), 1.0);
    const double cells = std::clamp(count / trianglesPerCell, 1.0, maxCells);
    cell_ = std::max(smallestCell, float(std::sqrt(area / cells)));
    originX_ = x0, originZ_ = z0;
    columns_ = int((x1 - x0) / cell_) + 1;
    rows_ = int((z1 - z0) / cell_) + 1;

    // Two passes over the triangles: how many each cell gets, then which.
    first_.assign(std::size_t(columns_) * rows_ + 1, 0);
    // Uses the triangle's bounding box, so a slanted one is also listed in cells it misses, at the
    // cost of a test. Both passes must visit the same cells, or the second would overrun the room
    // counted.
    const auto eachCell = [&](std::size_t t, auto&& visit) {
        const Vector3* p = &vertices_[3 * t];
        const CellRange r =
            cellsOf(std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].z, p[1].z, p[2].z}),
                    std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].z, p[1].z, p[2].z}));
        for (int k = r.k0; k <= r.k1; ++k)
            for (int i = r.i0; i <= r.i1; ++i)
                visit(std::size_t(k) * columns_ + i);
    };
    for (std::size_t t = 0; t < count; ++t)
        eachCell(t, [&](std::size_t c) { ++first_[c + 1]; });
    // Running sums turn counts into starts: counts 2, 0, 3 give first_ = 0, 2, 2, 5, the equal
    // pair marking an empty cell. filled is a copy because its entries advance as slots are taken.
    for (std::size_t c = 1; c < first_.size(); ++c)
        first_[c] += first_[c - 1];
    triangles_.resize(first_.back());
    std::vector<std::uint32_t> filled(first_.begin(), first_.end() - 1);
    for (std::size_t t = 0; t < count; ++t)
        eachCell(t, [&](std::size_t c) { triangles_[filled[c]++] = std::uint32_t(t); });
}

CollisionGrid::CellRange CollisionGrid::cellsOf(float x0, float z0, float x1, float z1) const {
    const auto index = [this](float at, float origin, int size) {
        // Coordinates outside the grid land in a border cell, so a body beyond the edge still
        // meets the triangles there.
        return std::clamp(int(std::floor((at - origin) / cell_)), 0, size - 1);
    };
    return {index(x0, originX_, columns_), index(x1, originX_, columns_),
            index(z0, originZ_, rows_), index(z1, originZ_, rows_)};
}

std::optional<float> CollisionGrid::floorBelow(float x, float z, float top) const {
    if (first_.empty() || x < originX_ || z < originZ_ || x > originX_ + columns_ * cell_ ||
        z > originZ_ + rows_ * cell_)
        return std::nullopt;
    const CellRange r = cellsOf(x, z, x, z);
    const std::size_t c = std::size_t(r.k0) * columns_ + r.i0;
    std::optional<float> best;
    for (std::uint32_t e = first_[c]; e < first_[c + 1]; ++e) {
        const Vector3* p = &vertices_[3 * triangles_[e]];
        // Where the vertical line through (x, z) meets the triangle, by its weights in x, z.
        const double ax = p[0].x, az = p[0].z;
        const double bx = p[1].x - ax, bz = p[1].z - az, cx = p[2].x - ax, cz = p[2].z - az;
        // Twice the signed area seen from above; dividing by it makes u and w the weights of p[1]
        // and p[2] whichever way the triangle winds.
        const double det = bx * cz - bz * cx;
        if (std::fabs(det) < 1e-9)
            continue; // a wall, seen edge-on from above
        const double px = x - ax, pz = z - az;
        const double u = (px * cz - pz * cx) / det, w = (bx * pz - bz * px) / det;
        if (u < 0 || w < 0 || u + w > 1)
            continue;
        const float y = float(p[0].y + u * (p[1].y - p[0].y) + w * (p[2].y - p[0].y));
        if (y <= top && (!best || y > *best))
            best = y;
    }
    return best;
}

void CollisionGrid::pushOut(Vector3& at, const Body& body) const {
    if (first_.empty())
        return;
    const double r = body.radius;
    // Balls up the body, no farther apart than the radius.
    const double low = body.bottom + r, span = std::max(0.0, double(body.top) - low);
    // stepWalker's body has radius 5.88 and spans 9.41 to 40 above the feet: low is 15.29 and span
    // 24.71, giving 5 gaps and six balls 4.94 apart. The radius must be positive, since span is
    // divided by it.
    const int gaps = std::max(1, int(std::ceil(span / r)));
    for (int round = 0; round < pushRounds; ++round) {
        const CellRange cells =
            cellsOf(at.x - body.radius, at.z - body.radius, at.x + body.radius, at.z + body.radius);
        double deepest = 0, pushX = 0, pushZ = 0;
        for (int k = cells.k0; k <= cells.k1; ++k) {
            for (int i = cells.i0; i <= cells.i1; ++i) {
                const std::size_t c = std::size_t(k) * columns_ + i;
                for (std::uint32_t e = first_[c]; e < first_[c + 1]; ++e) {
                    const Vector3* p = &vertices_[3 * triangles_[e]];
                    const float yLow = std::min({p[0].y, p[1].y, p[2].y});
                    const float yHigh = std::max({p[0].y, p[1].y, p[2].y});
                    if (yHigh < body.bottom || yLow > body.top + body.radius)
                        continue;
                    for (int b = 0; b <= gaps; ++b) {
                        const V centre{at.x, low + span * b / gaps, at.z};
                        const V q = closestOnTriangle(centre, v(p[0]), v(p[1]), v(p[2]));
                        const V d = centre - q;
                        const double distance = std::sqrt(dot(d, d));
                        const double across = std::hypot(d.x, d.z);
                        // Without a sideways offset there is no direction to push. The push goes
                        // to the side the centre is on, so a centre already past a wall would come
                        // out behind it; stepWalker therefore moves in short pieces.
                        if (distance >= r || across < 1e-6 * r)
                            continue;
                        // Along the ground until the ball only touches the nearest point.
                        const double needed = std::sqrt(r * r - d.y * d.y) - across;
                        // With r = 5, d.y = 3 and across = 1, the centre must be 4 away sideways,
                        // so needed is 3. Pushes are not added up, because two triangles of one
                        // flat wall can ask for the same move.
                        if (needed > deepest) {
                            deepest = needed;
                            pushX = d.x / across * needed;
                            pushZ = d.z / across * needed;
                        }
                    }
                }
            }
        }
        if (deepest == 0)
            return;
        // A hair beyond touching, so that float rounding leaves the body outside.
        const double beyond = 1 + 1e-4;
        at.x = float(at.x + pushX * beyond);
        at.z = float(at.z + pushZ * beyond);
    }
}
