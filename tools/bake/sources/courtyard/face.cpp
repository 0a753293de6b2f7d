/*
 * Builds planar faces in their own (s, t) coordinates and answers geometric questions about them.
 * A face starts as a plane without polygons, takes rectangles and convex polygons, and is then
 * closed by finishFace, which shifts it so that its extent starts at 0. Chart sizes are read from
 * that extent, so they are right only after this last step.
 */
#include "tools/bake/sources/courtyard/face.h"

#include <algorithm>
#include <limits>

Face planeFace(Vec3 origin, Vec3 sAxis, Vec3 tAxis, int textureId) {
    Face face;
    face.origin = origin;
    face.sAxis = sAxis;
    face.tAxis = tAxis;
    face.normal = normalize(cross(sAxis, tAxis));
    face.textureId = textureId;
    return face;
}

void addRect(Face& face, float s0, float t0, float s1, float t1) {
    // Drops slivers, and also rectangles with reversed bounds, whose difference is negative.
    if (s1 - s0 <= 1e-3f || t1 - t0 <= 1e-3f)
        return;
    face.polygons.push_back({{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}});
}

void addPolygon(Face& face, Polygon2 polygon) {
    // The area is signed, so a clockwise polygon is dropped along with the tiny ones.
    if (polygon.size() >= 3 && polygonArea(polygon) > 1e-3f)
        face.polygons.push_back(std::move(polygon));
}

void finishFace(Face& face) {
    float minS = std::numeric_limits<float>::max(), minT = minS;
    float maxS = std::numeric_limits<float>::lowest(), maxT = maxS;
    for (const Polygon2& polygon : face.polygons)
        for (Vec2 p : polygon) {
            minS = std::min(minS, p.s);
            minT = std::min(minT, p.t);
            maxS = std::max(maxS, p.s);
            maxT = std::max(maxT, p.t);
        }
    // Without polygons the bounds still hold their start values and must not reach the face.
    if (face.polygons.empty())
        return;
    // The origin takes up what the points lose, so facePoint still gives the same world points:
    // with s from -60 to 100, the origin moves 60 back along sAxis and the width becomes 160.
    face.origin = face.origin + face.sAxis * minS + face.tAxis * minT;
    for (Polygon2& polygon : face.polygons)
        for (Vec2& p : polygon) {
            p.s -= minS;
            p.t -= minT;
        }
    face.width = maxS - minS;
    face.height = maxT - minT;
}

Vec3 facePoint(const Face& face, Vec2 p) {
    return face.origin + face.sAxis * p.s + face.tAxis * p.t;
}

// Halves the sum of the corners' cross products: a 2 by 3 rectangle gives (0 + 6 + 6 + 0) / 2 = 6.
float polygonArea(const Polygon2& polygon) {
    float twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice += a.s * b.t - b.s * a.t;
    }
    return twice * 0.5f;
}

namespace {

bool insidePolygon(const Polygon2& polygon, Vec2 p) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        // Negative means to the right of a counter-clockwise edge, so outside; a point on an edge
        // gives 0 and counts as inside.
        if ((b.s - a.s) * (p.t - a.t) - (b.t - a.t) * (p.s - a.s) < 0)
            return false;
    }
    return true;
}

Vec2 closestOnSegment(Vec2 a, Vec2 b, Vec2 p) {
    float ds = b.s - a.s, dt = b.t - a.t;
    float len2 = ds * ds + dt * dt;
    // A segment of no length gives its start. From (0, 0) to (4, 0), the point (6, 3) gives 24 /
    // 16 = 1.5, clamped below to the end.
    float k = len2 > 0 ? ((p.s - a.s) * ds + (p.t - a.t) * dt) / len2 : 0;
    k = std::clamp(k, 0.0f, 1.0f);
    return {a.s + ds * k, a.t + dt * k};
}

} // namespace

Vec2 closestOnFace(const Face& face, Vec2 p, float& distance) {
    // Inside points must be settled first, because the edge search below would move them to a
    // border.
    for (const Polygon2& polygon : face.polygons)
        if (insidePolygon(polygon, p)) {
            distance = 0;
            return p;
        }
    Vec2 best = p;
    float best2 = std::numeric_limits<float>::max();
    for (const Polygon2& polygon : face.polygons)
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            Vec2 q = closestOnSegment(polygon[i], polygon[(i + 1) % polygon.size()], p);
            float d2 = (q.s - p.s) * (q.s - p.s) + (q.t - p.t) * (q.t - p.t);
            if (d2 < best2) {
                best2 = d2;
                best = q;
            }
        }
    distance = std::sqrt(best2);
    return best;
}

std::vector<Vec2> chartExtents(const std::vector<Face>& faces) {
    std::vector<Vec2> extents;
    extents.reserve(faces.size());
    for (const Face& face : faces)
        extents.push_back({face.width, face.height});
    return extents;
}
