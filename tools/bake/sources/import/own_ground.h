// A model's own ground: a flat, level piece under the rest of the model and far wider than it,
// such as a terrain or floor plate a file carries. The model's body is the rest: what is sized,
// placed and framed.
#pragma once

#include "tools/bake/model/model.h"

#include <vector>

// How much wider than the body a piece must be to be its ground.
constexpr float ownGroundWidths = 4;

// Per triangle: whether it lies on the model's own ground. All false when there is none, or
// when nothing but ground is left.
std::vector<bool> ownGround(const std::vector<MeshTriangle>& triangles);

// Splits the ground's triangles at the edges of the rectangle from lo to hi (in x and z), so
// that each lies inside it or outside; the others stay as they are, and the order too.
void splitGround(std::vector<MeshTriangle>& triangles, const std::vector<bool>& ground, Vec3 lo,
                 Vec3 hi);
