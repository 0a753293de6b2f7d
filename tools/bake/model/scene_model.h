// The modelled place: its faces and the lights that the lightmap is baked from.
#pragma once

#include "tools/bake/model/face.h"
#include "tools/bake/model/sky.h"

#include <vector>

struct PointLight {
    Vec3 position;
    Vec3 color;      // linear, multiplied by intensity
    float intensity; // irradiance at distance 1 (inverse-square falloff)
    float range;     // no light at or beyond this distance
};

struct SceneModel {
    std::vector<Face> faces;
    std::vector<PointLight> lights;
    Sky sky;
};

// The place around the origin; scale n lays out n x n copies of it for performance work.
SceneModel buildPlace(int scale);
