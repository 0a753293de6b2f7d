// Surfaces turned to face outward: a closed piece wound inside out, or wound both ways, would
// otherwise show (and bake) its inner side, which no light reaches.
#pragma once

#include "tools/bake/model/mesh.h"

#include <cstddef>

struct Orientation {
    std::size_t turned = 0;        // triangles whose winding was turned round
    std::size_t normalsTurned = 0; // corners whose normal pointed to the back of its triangle
};

// On every closed piece (each edge shared by two triangles) the triangles are made to agree
// with their neighbours, and the piece is turned outward when its volume is negative. Every
// corner's normal is then turned to the drawn side of its triangle.
Orientation orientFaces(ImportedScene& scene);
