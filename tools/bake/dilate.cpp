/*
 * Finishes a lightmap after baking. dilateCharts grows the set lumels outward into the empty ones
 * of their own chart, fillUnused gives whatever is still empty the mean of the baked light, and
 * encodeLightmap turns the colours into bytes. The state of each lumel steers the first two:
 * dilation marks what it fills as lumelFilled, so the mean still counts baked lumels alone. The
 * encoder looks at no state, so it has to come last.
 */
#include "tools/bake/dilate.h"

#include <algorithm>
#include <cmath>

void dilateCharts(LightmapTexels& texels, const AtlasLayout& atlas) {
    for (const ChartRect& r : atlas.charts) {
        std::vector<std::pair<int, int>> frontier;
        // Each pass grows the set area by one ring, diagonals included, and the loop ends with the
        // first pass that finds nothing to grow. A chart without a single set lumel stops after
        // one pass and is left to fillUnused.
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
                            // Neighbours beyond the chart's rectangle do not count, so light
                            // cannot bleed in from a chart packed beside it.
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
                        // Side neighbours weigh 1, diagonal ones 0.5: a 4 at the left and a 1 at a
                        // corner give (4 + 0.5) / 1.5 = 3.
                        float w = dx == 0 || dy == 0 ? 1.0f : 0.5f;
                        sum = sum + texels.at(nx, ny) * w;
                        weight += w;
                    }
                // The weight is at least 0.5, since a lumel joins the frontier only with a set
                // neighbour in its chart.
                values.push_back(sum * (1.0f / weight));
            }
            for (std::size_t k = 0; k < frontier.size(); ++k) {
                auto [x, y] = frontier[k];
                texels.at(x, y) = values[k];
                texels.stateAt(x, y) = lumelFilled;
                grew = true;
            }
        }
    }
}

void fillUnused(LightmapTexels& texels) {
    double sum[3] = {0, 0, 0};
    std::size_t count = 0;
    for (std::size_t k = 0; k < texels.light.size(); ++k)
        if (texels.state[k] == lumelBaked) {
            sum[0] += texels.light[k].x;
            sum[1] += texels.light[k].y;
            sum[2] += texels.light[k].z;
            ++count;
        }
    // Nothing baked means no mean to take: the lumels keep the values they have.
    if (count == 0)
        return;
    Vec3 mean{static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
              static_cast<float>(sum[2] / count)};
    for (std::size_t k = 0; k < texels.light.size(); ++k)
        if (texels.state[k] == lumelEmpty)
            texels.light[k] = mean;
}

std::vector<std::uint8_t> encodeLightmap(const LightmapTexels& texels) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(texels.light.size() * 3);
    auto encode = [](float v) {
        // Light above 1 is clipped, and the curve is a plain 2.2 power without sRGB's linear foot:
        // 0.5 becomes 0.73, byte 186.
        float c = std::pow(std::clamp(v, 0.0f, 1.0f), 1.0f / 2.2f);
        return static_cast<std::uint8_t>(std::lround(c * 255.0f));
    };
    for (const Vec3& v : texels.light) {
        bytes.push_back(encode(v.x));
        bytes.push_back(encode(v.y));
        bytes.push_back(encode(v.z));
    }
    return bytes;
}
