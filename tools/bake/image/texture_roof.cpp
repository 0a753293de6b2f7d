#include "tools/bake/core/parallel.h"
#include "tools/bake/image/base_textures.h"
#include "tools/bake/image/noise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int rows = 8;         // courses of tiles; t grows up the roof
constexpr int across = 8;       // tiles in a course
constexpr float scallop = 0.2f; // how far a tile's rounded foot rises at its sides, in courses

// Height of the rounded foot of a tile above its course's base, at fx across the tile.
float footHeight(float fx) {
    float c = 2 * fx - 1;
    return scallop * (1 - std::sqrt(std::max(0.0f, 1 - c * c)));
}

// Tile column and position across it for course `row` at u.
int tileAt(int row, float u, float& fx) {
    float x = u * across + ((row % 2 + 2) % 2) * 0.5f;
    int column = static_cast<int>(std::floor(x));
    fx = x - column;
    return ((column % across) + across) % across;
}

} // namespace

RgbImage makeRoofTexture(int size, const BakeContext& context) {
    RgbImage image = blankImage(size);
    const Vec3 clay{0.70f, 0.33f, 0.20f}, brown{0.55f, 0.30f, 0.20f};
    parallelFor(size, context, [&](std::size_t row) {
        const int py = static_cast<int>(row);
        for (int px = 0; px < size; ++px) {
            float u = (px + 0.5f) / size, v = (py + 0.5f) / size;
            float y = v * rows;
            int row = static_cast<int>(std::floor(y));
            float fy = y - row, fx;
            int column = tileAt(row, u, fx);
            // Below this course's rounded foot, the course underneath shows.
            if (fy < footHeight(fx)) {
                row -= 1;
                fy += 1;
                column = tileAt(row, u, fx);
            }
            int wrappedRow = ((row % rows) + rows) % rows;
            int id = wrappedRow * across + column;
            // Shadow cast by the foot of the course above.
            float fxAbove;
            tileAt(row + 1, u, fxAbove);
            float belowAbove = 1 + footHeight(fxAbove) - fy;
            float shadow = 0.5f + 0.5f * smoothstep(0.0f, 0.25f, belowAbove);
            float barrel = 0.72f + 0.28f * std::sin(3.14159265f * fx);
            float gap = smoothstep(0.0f, 0.035f, fx) * smoothstep(0.0f, 0.035f, 1 - fx);
            float rim = 1 + 0.12f * (1 - smoothstep(0.0f, 0.08f, fy - footHeight(fx)));
            float tone = 0.8f + 0.35f * hashUnit(id, 0, 61);
            float grain = tiledFbm(u, v, 32, 4, 62);
            float weather = tiledFbm(u, v, 4, 3, 63);
            Vec3 base = hashUnit(id, 1, 64) < 0.3f ? brown : clay;
            Vec3 color = base * (tone * barrel * shadow * rim * (0.3f + 0.7f * gap) *
                                 (0.82f + 0.3f * grain) * (0.85f + 0.25f * weather));
            putPixel(image, px, py, color);
        }
    });
    return image;
}
