// Surfaces turned to face outward: a closed piece wound inside out, or wound both ways, would
// otherwise show (and bake) its inner side, which no light reaches.
#pragma once

#include "tools/bake/model/model.h"

#include <cstddef>

// On every closed piece (each edge shared by two triangles) the triangles are made to agree
// with their neighbours, and the piece is turned outward when its volume is negative. Every
// corner's normal is then turned to the drawn side of its triangle. Returns how many triangles
// were turned round.
std::size_t orientFaces(Model& scene);
