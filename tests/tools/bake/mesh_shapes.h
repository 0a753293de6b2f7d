// Small meshes of several kinds, made by the tests themselves, for chart layout and light.
#pragma once

#include "tools/bake/model/model.h"

#include <vector>

// Appends the quad a, b, c, d (clockwise seen from the front) as two triangles.
void addQuad(std::vector<MeshTriangle>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material = 0);
// The rectangle origin, origin + u, origin + u + v, origin + v, facing the side of `facing`.
void addRect(std::vector<MeshTriangle>& out, Vec3 origin, Vec3 u, Vec3 v, Vec3 facing,
             int material = 0);
// A box from lo to hi, seen from outside (inside when inward).
void addBox(std::vector<MeshTriangle>& out, Vec3 lo, Vec3 hi, int material = 0,
            bool inward = false);
// A sphere from an icosahedron subdivided `levels` times.
std::vector<MeshTriangle> sphere(Vec3 centre, float radius, int levels);
// An n x n grid of quads over size x size on y = height, facing up; roughness moves every
// inner vertex up or down by up to that share of a cell.
std::vector<MeshTriangle> grid(int n, float size, float roughness = 0, float height = 0);
// A strip length long, width wide, of n quads along x, facing up.
std::vector<MeshTriangle> strip(float length, float width, int n);
// A room of 8 x 3 x 6 with walls and a roof 0.2 thick, a door in its -z wall and a window in
// its -x wall, on a ground of 20 x 20; the inside spans x 0..8, y 0..3, z 0..6.
std::vector<MeshTriangle> roomWithDoorAndWindow();
