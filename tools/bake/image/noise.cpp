/*
 * Makes repeatable noise from an integer hash: the same cell and seed give the same value, and no
 * state is kept between calls, so threads can share it. tiledNoise blends hashed lattice values
 * and tiledFbm stacks layers of that.
 */
#include "tools/bake/image/noise.h"

#include <algorithm>
#include <cmath>

std::uint32_t hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343U ^
                      static_cast<std::uint32_t>(y) * 0xd8163841U ^ seed * 0xcb1ab31fU;
    h ^= h >> 13;
    h *= 0x5bd1e995U;
    h ^= h >> 15;
    h *= 0x27d4eb2dU;
    h ^= h >> 16;
    return h;
}

float hashUnit(int x, int y, std::uint32_t seed) {
    // A float holds 24 bits exactly, so the largest value stays below 1 instead of rounding up to
    // it.
    return (hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float smoothstep(float edge0, float edge1, float x) {
    if (edge1 <= edge0)
        return x >= edge0 ? 1.0f : 0.0f;
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float tiledNoise(float u, float v, int period, std::uint32_t seed) {
    float x = u * period, y = v * period;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // The remainder of a negative number is negative in C++, hence the second step: with period 4,
    // -1 becomes 3. Column 4 becomes 0, which joins the edges.
    auto wrap = [period](int i) { return ((i % period) + period) % period; };
    auto at = [&](int i, int j) { return hashUnit(wrap(i), wrap(j), seed); };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

float tiledFbm(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // A seed of its own keeps each octave from repeating the pattern of the one before. There
        // must be at least one octave, as the sum is divided by the total weight.
        sum += tiledNoise(u, v, period, seed + o * 101) * amplitude;
        total += amplitude;
        period *= 2;
        amplitude *= 0.5f;
    }
    return sum / total;
}
