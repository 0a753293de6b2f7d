// How a lamp's light falls off with distance: one rule for the lights of every scene.
#pragma once

#include <limits>

struct Falloff {
    float constant = 1, linear = 0, quadratic = 0; // 1 / (c + l d + q d^2)
    // No light at or beyond this distance, and a smooth fade towards it.
    float range = std::numeric_limits<float>::infinity();
};

// Inverse-square falloff: `intensity` at distance 1, none from `range` on.
constexpr Falloff inverseSquare(float intensity, float range) {
    return {0, 0, 1 / intensity, range};
}

// The share of the light's colour that reaches `distance` (in the units of its terms).
float falloffAt(const Falloff& falloff, float distance);
