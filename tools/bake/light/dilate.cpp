#include "tools/bake/light/dilate.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/light/tone_curve.h"

#include <algorithm>
#include <cmath>

void dilateCharts(LightmapTexels& texels, const AtlasLayout& atlas, int threads) {
    // Charts do not overlap and each reads only its own rectangle: any order gives the same.
    parallelFor(atlas.charts.size(), threads, [&](std::size_t chart) {
        const ChartRect& r = atlas.charts[chart];
        std::vector<std::pair<int, int>> frontier;
        for (bool grew = true; grew;) {
            grew = false;
            frontier.clear();
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    if (texels.stateAt(x, y) != lumelEmpty)
                        continue;
                    bool touches = false;
                    for (int dy = -1; dy <= 1 && !touches; ++dy)
                        for (int dx = -1; dx <= 1 && !touches; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            touches = nx >= r.x && nx < r.x + r.w && ny >= r.y && ny < r.y + r.h &&
                                      texels.stateAt(nx, ny) != lumelEmpty;
                        }
                    if (touches)
                        frontier.push_back({x, y});
                }
            // Means are taken from the lumels set before this pass only.
            std::vector<Vec3> values;
            for (auto [x, y] : frontier) {
                Vec3 sum{};
                float weight = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < r.x || nx >= r.x + r.w || ny < r.y || ny >= r.y + r.h ||
                            texels.stateAt(nx, ny) == lumelEmpty)
                            continue;
                        float w = dx == 0 || dy == 0 ? 1.0f : 0.5f;
                        sum = sum + texels.at(nx, ny) * w;
                        weight += w;
                    }
                values.push_back(sum * (1.0f / weight));
            }
            for (std::size_t k = 0; k < frontier.size(); ++k) {
                auto [x, y] = frontier[k];
                texels.at(x, y) = values[k];
                texels.stateAt(x, y) = lumelFilled;
                grew = true;
            }
        }
    });
}

void fillUnused(LightmapTexels& texels, int threads) {
    // Sums by row, added up in row order, so the mean does not depend on the thread count.
    const std::size_t width = static_cast<std::size_t>(texels.width);
    struct RowSum {
        double light[3] = {0, 0, 0};
        std::size_t count = 0;
    };
    std::vector<RowSum> rows(static_cast<std::size_t>(texels.height));
    parallelFor(rows.size(), threads, [&](std::size_t y) {
        for (std::size_t k = y * width; k < (y + 1) * width; ++k)
            if (texels.state[k] == lumelBaked) {
                rows[y].light[0] += texels.light[k].x;
                rows[y].light[1] += texels.light[k].y;
                rows[y].light[2] += texels.light[k].z;
                ++rows[y].count;
            }
    });
    RowSum all;
    for (const RowSum& row : rows) {
        for (int c = 0; c < 3; ++c)
            all.light[c] += row.light[c];
        all.count += row.count;
    }
    if (all.count == 0)
        return;
    const double n = static_cast<double>(all.count);
    Vec3 mean{static_cast<float>(all.light[0] / n), static_cast<float>(all.light[1] / n),
              static_cast<float>(all.light[2] / n)};
    parallelFor(rows.size(), threads, [&](std::size_t y) {
        for (std::size_t k = y * width; k < (y + 1) * width; ++k)
            if (texels.state[k] == lumelEmpty)
                texels.light[k] = mean;
    });
}

std::vector<std::uint8_t> encodeLightmap(const LightmapTexels& texels, int threads, int scale) {
    std::vector<std::uint8_t> bytes(texels.light.size() * 3);
    auto encode = [scale](float v) { return lightmapByte(v, scale); };
    const std::size_t width = static_cast<std::size_t>(texels.width);
    parallelFor(static_cast<std::size_t>(texels.height), threads, [&](std::size_t y) {
        for (std::size_t k = y * width; k < (y + 1) * width; ++k) {
            bytes[3 * k] = encode(texels.light[k].x);
            bytes[3 * k + 1] = encode(texels.light[k].y);
            bytes[3 * k + 2] = encode(texels.light[k].z);
        }
    });
    return bytes;
}
