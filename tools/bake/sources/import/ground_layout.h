// The triangles as the lightmap layout sees them: grounds made smaller, so that they take
// lumels in proportion to the model's body rather than to their own reach (a ground to the far
// plane, or a file's kilometres of terrain, would otherwise take the lightmap from the model).
#pragma once

#include "tools/bake/model/mesh.h"

#include <vector>

// Ground lumels at most this many times the body's; those of our ground beyond the model's
// shadow, lit evenly, at most as many as the body's.
constexpr double groundLumelShare = 8, farGroundLumelShare = 1;

// The same triangles in the same order; those of `ground` and `farGround` (materials, -1 for
// none) and of the file's own ground scaled down about the body's centre.
std::vector<MeshTriangle> layoutShapes(const ImportedScene& scene, int ground, int farGround);
