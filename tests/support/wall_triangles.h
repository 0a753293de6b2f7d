// Floors and walls as the scene's triangle list holds them, for the tests of walking.
#pragma once

#include "scene/types.h"

#include <vector>

using Triangles = std::vector<Vector3>;

// A flat rectangle at height y from (x0, z0) to (x1, z1).
inline void addFloor(Triangles& t, float x0, float z0, float x1, float z1, float y) {
    t.insert(t.end(),
             {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z0}, {x1, y, z1}, {x0, y, z1}});
}

// A wall in the plane x = x from z0 to z1, from y0 up to y1.
inline void addWallX(Triangles& t, float x, float z0, float z1, float y0, float y1) {
    t.insert(t.end(),
             {{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z0}, {x, y1, z1}, {x, y0, z1}});
}
