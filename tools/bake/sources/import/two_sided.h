// Surfaces seen from both sides: each gets a back side of its own triangles (own lumels).
#pragma once

#include "tools/bake/model/model.h"

#include <vector>

// Which triangles belong to an open piece: a connected piece (corners welded by position)
// with more than `openShare` of its edges on one triangle only. A closed body is seen from
// outside only; a wall, leaf or sheet of paper must show from behind too.
std::vector<bool> openPieces(const std::vector<MeshTriangle>& triangles, double openShare = 0.01);

// Adds the back side of every triangle whose material is two-sided or that lies on an open
// piece: the same corners in the other order, normals turned round. Returns how many.
std::size_t addBackSides(Model& scene);
