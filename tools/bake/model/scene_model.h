// The modelled place: its faces and the lights that the lightmap is baked from.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/model/face.h"
#include "tools/bake/model/mesh.h"
#include "tools/bake/model/sky.h"

#include <vector>

struct SceneModel {
    std::vector<Face> faces;
    std::vector<MeshLight> lights; // point lights, their falloff in metres
    Sky sky;
    float metresPerUnit = 1 / viewerUnitsPerMetre;
};

// A point light whose light falls off with the square of the distance in world units:
// `intensity` at one unit, none from `range` units on.
MeshLight lamp(Vec3 position, Vec3 color, float intensity, float range);

// The place around the origin; scale n lays out n x n copies of it for performance work.
SceneModel buildPlace(int scale, const BakeContext& context = {});
