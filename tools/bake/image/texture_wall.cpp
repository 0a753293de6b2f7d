#include "tools/bake/core/parallel.h"
#include "tools/bake/image/base_textures.h"
#include "tools/bake/image/noise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int courses = 8;       // rows of blocks across the texture
constexpr int blocksPerRow = 4;  // blocks in each course
constexpr float mortar = 0.006f; // half width of a joint, in texture units

// The start of each block of a course in [0, 1), widths varied but summing to 1.
void courseJoints(int row, float joints[blocksPerRow]) {
    float shift = hashUnit(row, 0, 11);
    float w[blocksPerRow], total = 0;
    for (int b = 0; b < blocksPerRow; ++b) {
        w[b] = 0.75f + 0.5f * hashUnit(row, b, 12);
        total += w[b];
    }
    float at = shift;
    for (int b = 0; b < blocksPerRow; ++b) {
        joints[b] = at;
        at += w[b] / total;
    }
}

} // namespace

RgbImage makeWallTexture(int size, const BakeContext& context) {
    RgbImage image = blankImage(size);
    const Vec3 mortarColor{0.60f, 0.57f, 0.51f};
    const Vec3 stones[3] = {{0.78f, 0.70f, 0.58f}, {0.70f, 0.66f, 0.60f}, {0.80f, 0.74f, 0.64f}};
    parallelFor(size, context, [&](std::size_t row) {
        const int py = static_cast<int>(row);
        for (int px = 0; px < size; ++px) {
            float u = (px + 0.5f) / size, v = (py + 0.5f) / size;
            int row = std::min(static_cast<int>(v * courses), courses - 1);
            float fy = v * courses - row; // 0 at the course's foot
            float joints[blocksPerRow];
            courseJoints(row, joints);
            // Which block of the course holds u, and how far u is from its side joints.
            int block = 0;
            float fromLeft = 0, toRight = 0;
            for (int b = 0; b < blocksPerRow; ++b) {
                float start = joints[b], end = b + 1 < blocksPerRow ? joints[b + 1] : joints[0] + 1;
                float du = u - start;
                du -= std::floor(du);
                if (du < end - start) {
                    block = b;
                    fromLeft = du;
                    toRight = end - start - du;
                }
            }
            float wobble = (tiledNoise(u, v, 64, 3) - 0.5f) * 0.012f;
            float edge = std::min({fromLeft, toRight, fy / courses, (1 - fy) / courses}) + wobble;
            float grain = tiledFbm(u, v, 16, 5, 5);
            float speck = tiledNoise(u, v, 256, 9);
            Vec3 color;
            if (edge < mortar) {
                color = mortarColor * (0.85f + 0.25f * grain + 0.1f * speck);
            } else {
                int id = row * blocksPerRow + block;
                Vec3 base = stones[hash2(id, 0, 21) % 3];
                float tone = 0.82f + 0.26f * hashUnit(id, 1, 22);
                float bevel = 0.78f + 0.22f * smoothstep(mortar, mortar + 0.012f, edge);
                float lit = 1.0f + 0.06f * (fy - 0.5f); // upper faces catch a little more light
                float stain = 0.9f + 0.2f * tiledFbm(u, v, 4, 3, 31);
                color = base * (tone * bevel * lit * stain * (0.8f + 0.3f * grain + 0.08f * speck));
            }
            putPixel(image, px, py, color);
        }
    });
    return image;
}
