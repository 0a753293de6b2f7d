// A lumel's sky rays (and the rescue's probes): random numbers from its seed, and stratified
// directions over the hemisphere, denser towards the normal.
#pragma once

#include "tools/bake/core/vec3.h"

#include <algorithm>
#include <array>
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

// How a lumel's hemisphere of rays is turned, from its seed: a shift of the rays' radii in
// [0, 1), and an angle about the normal (a turn in [0, 1) times 2 pi), kept as its cosine and
// sine.
struct HemisphereTurn {
    float r1;
    float cosine, sine;
};
inline HemisphereTurn hemisphereTurn(std::uint32_t seed) {
    const float r1 = unitFloat(mix(seed)), r2 = unitFloat(mix(seed ^ 0x9e3779b9U));
    return {r1, std::cos(2 * pi * r2), std::sin(2 * pi * r2)};
}

// The cosine and sine of ray k's angle about the normal before the turn: k golden-ratio turns.
// Made once for the first rays of every lumel, whose angles are the same; each ray then only
// turns its angle by its lumel's.
struct SpreadAngle {
    float cosine, sine;
};
inline SpreadAngle spreadAngle(int k) {
    constexpr float goldenFraction = 0.61803398875f;
    constexpr int tabled = 1024;
    const auto make = [](int i) {
        const float turns = i * goldenFraction - std::floor(i * goldenFraction);
        return SpreadAngle{std::cos(2 * pi * turns), std::sin(2 * pi * turns)};
    };
    static const auto table = [&] {
        std::array<SpreadAngle, tabled> t{};
        for (int i = 0; i < tabled; ++i)
            t[i] = make(i);
        return t;
    }();
    return k < tabled ? table[k] : make(k);
}

// Ray k of n around the normal of the frame (s, t, normal), cosine-weighted: stratified in
// its radius, spread by the golden ratio around it, both turned by the lumel's turn.
inline Vec3 hemisphereDirection(int k, int n, HemisphereTurn turn, Vec3 s, Vec3 t, Vec3 normal) {
    const float u1 = (k + 0.5f) / n + turn.r1;
    const float u = u1 - std::floor(u1);
    const SpreadAngle a = spreadAngle(k);
    const float cosine = a.cosine * turn.cosine - a.sine * turn.sine,
                sine = a.sine * turn.cosine + a.cosine * turn.sine;
    const float radius = std::sqrt(u);
    return s * (radius * cosine) + t * (radius * sine) + normal * std::sqrt(std::max(0.0f, 1 - u));
}
