// Bounding volume hierarchy over the scene's triangles for shadow and view rays.
#pragma once

#include "tools/bake/triangles.h"

#include <cstdint>
#include <vector>

struct RayHit {
    float distance;
    int triangle; // -1 when nothing was hit
};

class TriangleBvh {
  public:
    explicit TriangleBvh(const std::vector<Triangle>& triangles);

    // True when any triangle (either side) lies on the ray between tMin and tMax.
    bool occluded(Vec3 origin, Vec3 direction, float tMin, float tMax) const;
    // The nearest triangle (either side) on the ray beyond tMin.
    RayHit nearest(Vec3 origin, Vec3 direction, float tMin) const;

  private:
    struct Node {
        Vec3 lo, hi;
        std::int32_t first; // first child (inner) or first primitive (leaf)
        std::int32_t count; // primitives in a leaf, 0 for an inner node
        std::int32_t axis;  // split axis of an inner node: its left child lies lower
    };
    struct Prim {
        Vec3 a, e1, e2;
        int triangle;
    };

    void build(std::vector<int>& ids, int begin, int end, const std::vector<Triangle>& triangles,
               int index);
    bool hitPrim(const Prim& p, Vec3 o, Vec3 d, float tMin, float& t) const;

    std::vector<Node> nodes_;
    std::vector<Prim> prims_;
};
