// The sky and the sun that every bake lights with: the standard scene's.
#pragma once

#include "tools/bake/core/vec3.h"

struct Sky {
    Vec3 zenith{0.38f, 0.42f, 0.50f}; // radiance of the open sky straight up
    // Below the horizon (light thrown back by open ground), and in the standard scene what a
    // sky ray that meets the scene sees instead of the sky.
    Vec3 ground{0.19f, 0.17f, 0.15f};
};

// The sun's colour and the irradiance it gives a surface facing it.
inline constexpr Vec3 sunColor{1.0f, 0.94f, 0.84f};
inline constexpr float sunStrength = 1.15f;

// What the sky sends along a direction.
inline Vec3 skyRadiance(const Sky& sky, Vec3 direction) {
    if (direction.y <= 0)
        return sky.ground;
    return sky.zenith * (0.55f + 0.45f * direction.y);
}
