/*
 * Geometry of a model's triangles: their bounding box, grown corner by corner, and normals and
 * corner weights worked out from the edges leaving corner 0.
 */
#include "tools/bake/model/model.h"

#include <algorithm>

void Box::add(Vec3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

Box boundingBox(const std::vector<MeshTriangle>& triangles) {
    Box box;
    for (const MeshTriangle& t : triangles)
        for (const Vec3& p : t.p)
            box.add(p);
    return box;
}

Vec3 frontNormal(const MeshTriangle& triangle) {
    return cross(triangle.p[2] - triangle.p[0], triangle.p[1] - triangle.p[0]);
}

Vec2 cornerWeights(const MeshTriangle& triangle, Vec3 p) {
    const Vec3 v0 = triangle.p[1] - triangle.p[0], v1 = triangle.p[2] - triangle.p[0],
               v2 = p - triangle.p[0];
    const float d00 = dot(v0, v0), d01 = dot(v0, v1), d11 = dot(v1, v1);
    const float d20 = dot(v2, v0), d21 = dot(v2, v1);
    const float denom = d00 * d11 - d01 * d01;
    // A triangle without area, or a NaN, gives corner 0 all the weight.
    if (!(denom > 0))
        return {0, 0};
    // Clamped first, as it bounds the other: 0.7 here leaves at most 0.3, so corner 0's share
    // stays non-negative.
    const float b1 = std::clamp((d11 * d20 - d01 * d21) / denom, 0.0f, 1.0f);
    return {b1, std::clamp((d00 * d21 - d01 * d20) / denom, 0.0f, 1.0f - b1)};
}
