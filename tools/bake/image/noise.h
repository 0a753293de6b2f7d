// Tileable noise for the procedural textures: every function repeats over [0, 1) in u and v.
#pragma once

#include <cstdint>

std::uint32_t hash2(int x, int y, std::uint32_t seed);
float hashUnit(int x, int y, std::uint32_t seed); // in [0, 1)

// Smooth value noise with `period` lattice cells across the unit square, wrapping at its edges.
float tiledNoise(float u, float v, int period, std::uint32_t seed);
// Sum of octaves (period doubling, amplitude halving), in about [0, 1].
float tiledFbm(float u, float v, int period, int octaves, std::uint32_t seed);

// 0 up to edge0, 1 from edge1, smooth between; a step at edge0 when the edges meet.
float smoothstep(float edge0, float edge1, float x);
