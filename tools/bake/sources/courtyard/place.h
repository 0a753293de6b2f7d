// The modelled place: its faces and its lamps, from which the standard scene's model is made.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/model/model.h"
#include "tools/bake/sources/courtyard/face.h"

#include <vector>

struct Place {
    std::vector<Face> faces;
    std::vector<MeshLight> lights; // point lights, their falloff in metres
};

// A point light whose light falls off with the square of the distance in world units:
// `intensity` at one unit, none from `range` units on.
MeshLight lamp(Vec3 position, Vec3 color, float intensity, float range);

// The place around the origin; scale n lays out n x n copies of it for performance work.
Place buildPlace(int scale, const BakeContext& context = {});
