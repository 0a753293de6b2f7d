/*
 * Paints flagstones as a cellular pattern: each grid cell holds one jittered point, and a pixel
 * belongs to the stone whose point is nearest. The distance to the border with the second nearest
 * point decides between joint and stone, and the stone's number picks its colour and tone. A pixel
 * depends on its position alone, so rows can be made in any order.
 */
#include "tools/bake/core/parallel.h"
#include "tools/bake/image/base_textures.h"
#include "tools/bake/image/noise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int cells = 12;       // jittered cells across the texture, one flagstone each
constexpr float joint = 0.055f; // joint width, in cell units

// The hash takes the wrapped cell while the point keeps the unwrapped position: cell -1 has the
// jitter of cell 11, twelve cells further left, so both edges of the texture see the same stones.
// The jitter stays within 0.15 to 0.85 of a cell, which keeps two points at least 0.3 apart and
// the division by `nl` sound.
Vec2 featurePoint(int cx, int cy) {
    int wx = ((cx % cells) + cells) % cells, wy = ((cy % cells) + cells) % cells;
    return {cx + 0.15f + 0.7f * hashUnit(wx, wy, 41), cy + 0.15f + 0.7f * hashUnit(wx, wy, 42)};
}

} // namespace

RgbImage makeGroundTexture(int size, const BakeContext& context) {
    RgbImage image = blankImage(size);
    const Vec3 jointColor{0.27f, 0.26f, 0.19f};
    const Vec3 stones[3] = {{0.62f, 0.60f, 0.56f}, {0.66f, 0.60f, 0.52f}, {0.56f, 0.56f, 0.55f}};
    parallelFor(size, context, [&](std::size_t row) {
        const int py = static_cast<int>(row);
        for (int px = 0; px < size; ++px) {
            float u = (px + 0.5f) / size, v = (py + 0.5f) / size;
            // Warp the lookup a little so the stone edges are not straight.
            float wu = u + (tiledNoise(u, v, 16, 43) - 0.5f) * 0.02f;
            // Half of 0.02 each way is at most 0.12 of a cell.
            float wv = v + (tiledNoise(u, v, 16, 44) - 0.5f) * 0.02f;
            float x = wu * cells, y = wv * cells;
            int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
            float d1 = 1e9f, d2 = 1e9f;
            int owner = 0;
            Vec2 p1{}, p2{};
            // A point two cells away can be as near as 1.15 while one in the pixel's own cell is
            // up to 1.2 off, so the adjoining cells alone would not do.
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i) {
                    Vec2 f = featurePoint(cx + i, cy + j);
                    float d = (f.s - x) * (f.s - x) + (f.t - y) * (f.t - y);
                    if (d < d1) {
                        d2 = d1;
                        p2 = p1;
                        d1 = d;
                        p1 = f;
                        int wx = (((cx + i) % cells) + cells) % cells;
                        int wy = (((cy + j) % cells) + cells) % cells;
                        // Numbered by the wrapped cell, so a stone cut by the texture's edge looks
                        // the same on both sides.
                        owner = wy * cells + wx;
                    } else if (d < d2) {
                        d2 = d;
                        p2 = f;
                    }
                }
            // Distance to the bisector between the two nearest points: the joint line.
            float mx = (p1.s + p2.s) / 2, my = (p1.t + p2.t) / 2;
            float nx = p2.s - p1.s, ny = p2.t - p1.t, nl = std::sqrt(nx * nx + ny * ny);
            // Projects the way to the midpoint onto the unit vector between the points: with
            // points at 0 and 1 and the pixel at 0.3, the border is 0.2 away, which is beyond the
            // joint.
            float edge = ((mx - x) * nx + (my - y) * ny) / nl;
            float grain = tiledFbm(u, v, 32, 4, 45);
            float dirt = tiledFbm(u, v, 4, 4, 46);
            Vec3 color;
            if (edge < joint) {
                float moss = tiledNoise(u, v, 128, 47);
                color = jointColor * (0.75f + 0.4f * moss) + Vec3{0.0f, 0.03f, 0.0f} * moss;
            } else {
                Vec3 base = stones[hash2(owner, 0, 48) % 3];
                float tone = 0.8f + 0.3f * hashUnit(owner, 1, 49);
                float bevel = 0.75f + 0.25f * smoothstep(joint, joint + 0.06f, edge);
                color = base * (tone * bevel * (0.78f + 0.32f * grain) * (0.85f + 0.25f * dirt));
            }
            putPixel(image, px, py, color);
        }
    });
    return image;
}
