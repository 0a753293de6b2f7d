// What the standard and the imported bakes share of their sky rays: random numbers from a
// lumel's seed, and stratified directions over the hemisphere, denser towards the normal.
#pragma once

#include "tools/bake/core/vec3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

inline constexpr float pi = 3.14159265358979f;

inline std::uint32_t mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// The seed of a lumel's sky rays (of a round of them: a lumel given more rays turns them anew).
inline std::uint32_t lumelSeed(int lumel, int round = 0) {
    return mix(static_cast<std::uint32_t>(lumel) * 0x9e3779b1U) ^
           static_cast<std::uint32_t>(round) * 0x85ebca6bU;
}

// A float in [0, 1) from the hash's upper 24 bits.
inline float unitFloat(std::uint32_t h) {
    return (h >> 8) * (1.0f / 16777216.0f);
}

// How a lumel's hemisphere of rays is turned, from its seed: two numbers in [0, 1).
struct HemisphereTurn {
    float r1, r2;
};
inline HemisphereTurn hemisphereTurn(std::uint32_t seed) {
    return {unitFloat(mix(seed)), unitFloat(mix(seed ^ 0x9e3779b9U))};
}

// Ray k of n around the normal of the frame (s, t, normal), cosine-weighted: stratified in
// its radius, spread by the golden ratio around it, both turned by the lumel's turn.
inline Vec3 hemisphereDirection(int k, int n, HemisphereTurn turn, Vec3 s, Vec3 t, Vec3 normal) {
    constexpr float goldenFraction = 0.61803398875f;
    const auto frac = [](float v) { return v - std::floor(v); };
    const float u1 = frac((k + 0.5f) / n + turn.r1), u2 = frac(k * goldenFraction + turn.r2);
    const float radius = std::sqrt(u1), phi = 2 * pi * u2;
    return s * (radius * std::cos(phi)) + t * (radius * std::sin(phi)) +
           normal * std::sqrt(std::max(0.0f, 1 - u1));
}
