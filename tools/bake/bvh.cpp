/*
 * Builds a bounding volume hierarchy over triangles and answers two ray queries on it: whether
 * anything blocks a segment, and which triangle is hit first. The build splits a list of triangle
 * ids recursively, keeping nodes in one array and copying leaf triangles into another, so each
 * leaf is a contiguous run. Both queries walk the nodes with a small stack of indices, testing
 * boxes first and triangles only in leaves that the ray reaches.
 */
#include "tools/bake/bvh.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int binCount = 16;
constexpr int maxLeafSize = 8;

// Half of the true surface. The missing factor of two does not matter, because these areas are
// only weighed against each other.
float surfaceArea(Vec3 lo, Vec3 hi) {
    Vec3 e = hi - lo;
    return e.x * e.y + e.y * e.z + e.z * e.x;
}

// With lo = 0 and hi = 8, c = 4 falls in bin 8, while c = 8 computes 16 and is clamped to 15. The
// caller has to rule out hi equal to lo.
int binOf(float c, float lo, float hi) {
    int b = static_cast<int>((c - lo) / (hi - lo) * binCount);
    return b < 0 ? 0 : b >= binCount ? binCount - 1 : b;
}

Vec3 minV(Vec3 a, Vec3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 maxV(Vec3 a, Vec3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vec3 centroid(const Triangle& t) {
    return (t.a + t.b + t.c) * (1.0f / 3.0f);
}

// The box starts inside out, so the first triangle sets both corners and merging an empty bin
// changes nothing. An inside-out box has no meaningful area, hence the count test in area().
struct Bin {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    int count = 0;
    void grow(const Triangle& t) {
        lo = minV(lo, minV(t.a, minV(t.b, t.c)));
        hi = maxV(hi, maxV(t.a, maxV(t.b, t.c)));
        ++count;
    }
    void merge(const Bin& o) {
        lo = minV(lo, o.lo);
        hi = maxV(hi, o.hi);
        count += o.count;
    }
    float area() const { return count ? surfaceArea(lo, hi) : 0; }
};

// Slab test; true when the box is entered before tMax.
bool hitBox(Vec3 lo, Vec3 hi, Vec3 o, Vec3 inv, float tMin, float tMax) {
    // Each axis gives the distances at which the ray crosses its two planes, swapped when the
    // direction is negative, hence the min and max. The ray is inside the box from the latest
    // entry to the earliest exit.
    float t0 = (lo.x - o.x) * inv.x, t1 = (hi.x - o.x) * inv.x;
    float enter = std::min(t0, t1), leave = std::max(t0, t1);
    t0 = (lo.y - o.y) * inv.y, t1 = (hi.y - o.y) * inv.y;
    enter = std::max(enter, std::min(t0, t1)), leave = std::min(leave, std::max(t0, t1));
    t0 = (lo.z - o.z) * inv.z, t1 = (hi.z - o.z) * inv.z;
    enter = std::max(enter, std::min(t0, t1)), leave = std::min(leave, std::max(t0, t1));
    return leave >= std::max(enter, tMin) && enter <= tMax;
}

Vec3 inverse(Vec3 d) {
    // A huge finite value rather than infinity, so that 0 x inverse stays 0 in the slab test.
    auto inv = [](float v) { return 1.0f / (std::fabs(v) > 1e-30f ? v : 1e-30f); };
    return {inv(d.x), inv(d.y), inv(d.z)};
}

} // namespace

TriangleBvh::TriangleBvh(const std::vector<Triangle>& triangles) {
    std::vector<int> ids(triangles.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int>(i);
    // A binary tree with one triangle per leaf has 2n - 1 nodes, so the reserve covers the largest
    // case. The root is added even for an empty list; the queries test prims_ before they use it.
    nodes_.reserve(2 * triangles.size() + 1);
    nodes_.push_back({});
    if (!ids.empty())
        build(ids, 0, static_cast<int>(ids.size()), triangles, 0);
}

// Fills nodes_[index], which the caller has already added, from ids[begin, end). The range must
// not be empty, as its first id is read at once. The node is built in a local and stored by index,
// because a reference into nodes_ could dangle once the vector grows.
void TriangleBvh::build(std::vector<int>& ids, int begin, int end,
                        const std::vector<Triangle>& triangles, int index) {
    Node node{};
    node.lo = node.hi = triangles[ids[begin]].a;
    // Centroids get bounds of their own: triangles are sorted into bins by centroid, so bins
    // spread over the full boxes could leave the outer ones empty.
    Vec3 clo = centroid(triangles[ids[begin]]), chi = clo;
    for (int i = begin; i < end; ++i) {
        const Triangle& t = triangles[ids[i]];
        node.lo = minV(node.lo, minV(t.a, minV(t.b, t.c)));
        node.hi = maxV(node.hi, maxV(t.a, maxV(t.b, t.c)));
        clo = minV(clo, centroid(t));
        chi = maxV(chi, centroid(t));
    }
    if (end - begin <= 1) {
        node.first = static_cast<int>(prims_.size());
        node.count = end - begin;
        const Triangle& t = triangles[ids[begin]];
        // The original index travels with the triangle, since prims_ is in leaf order, not input
        // order.
        prims_.push_back({t.a, t.b - t.a, t.c - t.a, ids[begin]});
        nodes_[index] = node;
        return;
    }
    // Binned surface-area split; a leaf when no split is cheaper than testing every triangle.
    int mid = begin;
    int axis = -1;
    int splitBin = 0;
    // The cost of a leaf here, which any split has to beat.
    float bestCost = (end - begin) * surfaceArea(node.lo, node.hi);
    for (int a = 0; a < 3; ++a) {
        float lo = component(clo, a), hi = component(chi, a);
        // The centroids coincide along this axis, so no plane separates them and binOf would
        // divide by almost nothing.
        if (hi - lo < 1e-6f)
            continue;
        Bin bins[binCount];
        for (int i = begin; i < end; ++i) {
            const Triangle& t = triangles[ids[i]];
            Bin& bin = bins[binOf(component(centroid(t), a), lo, hi)];
            bin.grow(t);
        }
        // Sweep from the right to get the cost of every boundary.
        float rightArea[binCount];
        int rightCount[binCount];
        Bin acc;
        // rightArea[b] covers bins b to the last, and the second sweep adds bins 0 to b - 1 on the
        // left. Entry 0 is neither filled nor read, as a boundary there would leave the left side
        // empty.
        for (int b = binCount - 1; b > 0; --b) {
            acc.merge(bins[b]);
            rightArea[b] = acc.area();
            rightCount[b] = acc.count;
        }
        acc = Bin{};
        for (int b = 1; b < binCount; ++b) {
            acc.merge(bins[b - 1]);
            if (acc.count == 0 || rightCount[b] == 0)
                continue;
            // Half the node's area stands for visiting the node itself. With area 10 and 8
            // triangles a leaf costs 80; two children of area 5 with 4 triangles each cost 5 + 20
            // + 20 = 45, so the split wins.
            float cost = 0.5f * surfaceArea(node.lo, node.hi) + acc.area() * acc.count +
                         rightArea[b] * rightCount[b];
            if (cost < bestCost) {
                bestCost = cost;
                axis = a;
                splitBin = b;
            }
        }
    }
    // Nine triangles sharing one centroid have no usable axis and are cut into 4 and 5. Eight or
    // fewer without a cheaper split stay together as a leaf.
    bool halve = axis < 0 && end - begin > maxLeafSize; // no useful split: halve the list
    if (axis >= 0) {
        float lo = component(clo, axis), hi = component(chi, axis);
        // Uses the same bins and bounds as the search, so each side gets the triangles its cost
        // was computed for.
        auto left = [&](int id) {
            return binOf(component(centroid(triangles[id]), axis), lo, hi) < splitBin;
        };
        mid = static_cast<int>(std::stable_partition(ids.begin() + begin, ids.begin() + end, left) -
                               ids.begin());
        // Both halves need at least one triangle: build reads the first id of its range, and an
        // undivided range would recurse without shrinking.
        if (mid == begin || mid == end)
            mid = (begin + end) / 2;
    }
    if (halve)
        mid = (begin + end) / 2;
    else if (axis < 0) {
        node.first = static_cast<int>(prims_.size());
        node.count = end - begin;
        for (int i = begin; i < end; ++i) {
            const Triangle& t = triangles[ids[i]];
            prims_.push_back({t.a, t.b - t.a, t.c - t.a, ids[i]});
        }
        nodes_[index] = node;
        return;
    }
    // The two children are stored side by side: left at first, right at first + 1.
    node.first = static_cast<int>(nodes_.size());
    // A count of zero marks an inner node, whose first then indexes nodes_ instead of prims_.
    node.count = 0;
    node.axis = halve ? 0 : axis;
    nodes_[index] = node;
    // Both children are added before either is built, because the recursion appends nodes of its
    // own and would separate them.
    nodes_.push_back({});
    nodes_.push_back({});
    build(ids, begin, mid, triangles, node.first);
    build(ids, mid, end, triangles, node.first + 1);
}

// Moller-Trumbore, both sides.
bool TriangleBvh::hitPrim(const Prim& p, Vec3 o, Vec3 d, float tMin, float& t) const {
    Vec3 pv = cross(d, p.e2);
    // A determinant near zero means the ray runs parallel to the triangle's plane or the triangle
    // has no area. Taking its absolute value accepts hits from behind as well.
    float det = dot(p.e1, pv);
    if (std::fabs(det) < 1e-12f)
        return false;
    float invDet = 1.0f / det;
    Vec3 tv = o - p.a;
    // u and v are the hit point's weights along the two edges. The point is inside when neither is
    // negative and their sum is at most 1.
    float u = dot(tv, pv) * invDet;
    if (u < 0 || u > 1)
        return false;
    Vec3 qv = cross(tv, p.e1);
    float v = dot(d, qv) * invDet;
    if (v < 0 || u + v > 1)
        return false;
    float hit = dot(p.e2, qv) * invDet;
    // t is both the limit and the result: it changes only for a hit strictly nearer than its
    // current value, which lets nearest() pass its running best.
    if (hit <= tMin || hit >= t)
        return false;
    t = hit;
    return true;
}

bool TriangleBvh::occluded(Vec3 origin, Vec3 direction, float tMin, float tMax) const {
    if (prims_.empty())
        return false;
    Vec3 inv = inverse(direction);
    // An inner node takes one entry off and puts two on, so the stack grows by at most one for
    // each level of the tree.
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (!hitBox(node.lo, node.hi, origin, inv, tMin, tMax))
            continue;
        if (node.count > 0) {
            for (int i = 0; i < node.count; ++i) {
                // A fresh limit for each triangle; the distance found is dropped, since any hit
                // within the segment settles the answer.
                float t = tMax;
                if (hitPrim(prims_[node.first + i], origin, direction, tMin, t))
                    return true;
            }
        } else {
            // The child on the ray's near side along the split axis is visited first.
            bool far = component(direction, node.axis) < 0;
            // The last index pushed is the first popped. For a negative direction that is the
            // right child, which holds the higher centroids.
            stack[top++] = node.first + (far ? 0 : 1);
            stack[top++] = node.first + (far ? 1 : 0);
        }
    }
    return false;
}

RayHit TriangleBvh::nearest(Vec3 origin, Vec3 direction, float tMin) const {
    // A triangle of -1 is the answer for a miss.
    RayHit result{std::numeric_limits<float>::max(), -1};
    if (prims_.empty())
        return result;
    Vec3 inv = inverse(direction);
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        // The best distance so far is the far limit, so each hit found rules out boxes that the
        // ray enters beyond it.
        if (!hitBox(node.lo, node.hi, origin, inv, tMin, result.distance))
            continue;
        if (node.count > 0) {
            for (int i = 0; i < node.count; ++i)
                if (hitPrim(prims_[node.first + i], origin, direction, tMin, result.distance))
                    result.triangle = prims_[node.first + i].triangle;
        } else {
            // No near-side ordering here. The distance found does not depend on the order of
            // visits, only the number of boxes that can be skipped does.
            stack[top++] = node.first;
            stack[top++] = node.first + 1;
        }
    }
    return result;
}
