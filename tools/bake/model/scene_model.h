// The modelled place: its faces and the lights that the lightmap is baked from.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/model/face.h"
#include "tools/bake/model/falloff.h"
#include "tools/bake/model/sky.h"

#include <vector>

struct PointLight {
    Vec3 position;
    Vec3 color;      // linear
    Falloff falloff; // d in world units
};

struct SceneModel {
    std::vector<Face> faces;
    std::vector<PointLight> lights;
    Sky sky;
};

// The place around the origin; scale n lays out n x n copies of it for performance work.
SceneModel buildPlace(int scale, const BakeContext& context = {});
