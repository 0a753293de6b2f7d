// A planar face of the scene: its own lightmap chart and one or more convex polygons.
#pragma once

#include "tools/bake/core/vec3.h"

#include <vector>

// Base texture indices, in the order the viewer loads them.
enum BaseTexture : int { wallTexture = 0, groundTexture = 1, roofTexture = 2 };

using Polygon2 = std::vector<Vec2>; // convex, counter-clockwise in (s, t)

struct Face {
    Vec3 origin;                    // world point at chart coordinates (0, 0)
    Vec3 sAxis, tAxis;              // unit axes in the plane
    Vec3 normal;                    // cross(sAxis, tAxis): points to the side the face is seen from
    float width = 0, height = 0;    // extent of the polygons in s and t, from 0
    std::vector<Polygon2> polygons; // the solid parts, all inside [0, width] x [0, height]
    int textureId = wallTexture;
    float texWorldS = 1, texWorldT = 1; // world units covered by one base texture repeat
};

// A face in the plane through origin spanned by sAxis and tAxis (unit, perpendicular).
Face planeFace(Vec3 origin, Vec3 sAxis, Vec3 tAxis, int textureId);
void addRect(Face& face, float s0, float t0, float s1, float t1);
void addPolygon(Face& face, Polygon2 polygon);
// Moves the origin to the polygons' lower corner and sets width and height.
void finishFace(Face& face);

Vec3 facePoint(const Face& face, Vec2 p);
// Closest point of the face's polygons to p (p itself when inside), and its distance.
Vec2 closestOnFace(const Face& face, Vec2 p, float& distance);
float polygonArea(const Polygon2& polygon);
// Each face's extent (width, height): the size of its chart.
std::vector<Vec2> chartExtents(const std::vector<Face>& faces);
