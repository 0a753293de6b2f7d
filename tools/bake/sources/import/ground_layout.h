// The triangles as the lightmap layout sees them: grounds made smaller, so that they take
// lumels in proportion to the model's body rather than to their own reach (a ground to the far
// plane, or a file's kilometres of terrain, would otherwise take the lightmap from the model).
#pragma once

#include "tools/bake/sources/import/model_place.h"

#include <vector>

// Lumels of the ground where the body's shadow may fall at most this many times the body's;
// of the ground beyond, lit evenly, at most a tenth of the body's.
constexpr double nearGroundLumels = 4, farGroundLumels = 0.1;

// The same triangles in the same order; those of our ground and of the file's own ground
// scaled down about the body's centre, by one factor inside the placement's near ground and
// by another outside it.
std::vector<MeshTriangle> layoutShapes(const Model& scene, const Placement& placement);
