/*
 * Gives every lumel of the atlas a usable light and then encodes it as bytes. The texels' state
 * steers the filling: growing a chart turns empty lumels into filled ones, and the mean for the
 * remaining empty ones counts baked lumels alone. Encoding looks only at the light, so it has to
 * come after both fillings.
 */
#include "tools/bake/light/dilate.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/light/tone_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

void dilateCharts(LightmapTexels& texels, const std::vector<ChartRect>& charts,
                  const BakeContext& context) {
    // Charts do not overlap and each reads only its own rectangle: any order gives the same.
    parallelFor(charts.size(), context, [&](std::size_t chart) {
        const ChartRect& r = charts[chart];
        // Rectangles must lie within the atlas, since texels are read and written with no check
        // but this one.
        const auto inside = [&](int x, int y) {
            return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        };
        // Each pass's ring: the empty lumels touching a set one. After the first, only the
        // neighbours of the last ring can join the next; `queued` keeps each in one ring.
        std::vector<std::uint8_t> queued(static_cast<std::size_t>(r.w) * r.h, 0);
        const auto queue = [&](int x, int y, std::vector<std::pair<int, int>>& ring) {
            // The index is relative to the rectangle: with its corner at (10, 20) and a width of
            // 8, lumel (12, 21) is entry 1 * 8 + 2 = 10.
            std::uint8_t& q = queued[static_cast<std::size_t>(y - r.y) * r.w + (x - r.x)];
            if (!q && texels.stateAt(x, y) == lumelEmpty) {
                q = 1;
                ring.push_back({x, y});
            }
        };
        std::vector<std::pair<int, int>> frontier, next;
        // The first ring needs a scan of the whole rectangle. If no lumel in it is set, the ring
        // stays empty, the loop below never runs and the chart is left for fillUnused.
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                if (texels.stateAt(x, y) != lumelEmpty)
                    continue;
                bool touches = false;
                for (int dy = -1; dy <= 1 && !touches; ++dy)
                    for (int dx = -1; dx <= 1 && !touches; ++dx)
                        touches =
                            inside(x + dx, y + dy) && texels.stateAt(x + dx, y + dy) != lumelEmpty;
                if (touches)
                    queue(x, y, frontier);
            }
        std::vector<Vec3> values;
        while (!frontier.empty()) {
            // Means are taken from the lumels set before this pass only.
            values.clear();
            for (auto [x, y] : frontier) {
                Vec3 sum{};
                float weight = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (!inside(nx, ny) || texels.stateAt(nx, ny) == lumelEmpty)
                            continue;
                        // Diagonal neighbours count half: a side neighbour of 0.9 and a diagonal
                        // one of 0.3 give (0.9 + 0.15) / 1.5 = 0.7. The lumel itself is still
                        // empty and was skipped above.
                        float w = dx == 0 || dy == 0 ? 1.0f : 0.5f;
                        sum = sum + texels.at(nx, ny) * w;
                        weight += w;
                    }
                // The weight cannot be zero: a lumel joins a ring only when it touches a set one,
                // and set lumels never become empty again.
                values.push_back(sum * (1.0f / weight));
            }
            // Written back only once the whole ring is computed; otherwise later lumels would
            // average earlier ones of the same ring and the result would lean in the scan's
            // direction.
            for (std::size_t k = 0; k < frontier.size(); ++k) {
                auto [x, y] = frontier[k];
                texels.at(x, y) = values[k];
                texels.stateAt(x, y) = lumelFilled;
            }
            next.clear();
            // The ring is marked filled by now, so queue turns its own lumels away and takes only
            // empty ones further out. As each lumel is queued at most once, the passes come to an
            // end.
            for (auto [x, y] : frontier)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (inside(x + dx, y + dy))
                            queue(x + dx, y + dy, next);
            frontier.swap(next);
        }
    });
}

void fillUnused(LightmapTexels& texels, const BakeContext& context) {
    // Sums by row, added up in row order, so the mean does not depend on the thread count.
    const std::size_t width = static_cast<std::size_t>(texels.width);
    struct RowSum {
        double light[3] = {0, 0, 0};
        std::size_t count = 0;
    };
    // Each row has a sum of its own, so threads never add to the same one; doubles keep small
    // lights from being lost in a large total.
    std::vector<RowSum> rows(static_cast<std::size_t>(texels.height));
    parallelFor(rows.size(), context, [&](std::size_t y) {
        for (std::size_t k = y * width; k < (y + 1) * width; ++k)
            if (texels.state[k] == lumelBaked) {
                // Filled lumels are left out, as counting them would give charts with much padding
                // more say in the mean.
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
    // Without a baked lumel there is no mean to take, and the empty lumels keep the light they
    // have.
    if (all.count == 0)
        return;
    const double n = static_cast<double>(all.count);
    Vec3 mean{static_cast<float>(all.light[0] / n), static_cast<float>(all.light[1] / n),
              static_cast<float>(all.light[2] / n)};
    // Only the light changes here; these lumels stay marked as empty.
    parallelFor(rows.size(), context, [&](std::size_t y) {
        for (std::size_t k = y * width; k < (y + 1) * width; ++k)
            if (texels.state[k] == lumelEmpty)
                texels.light[k] = mean;
    });
}

std::vector<std::uint8_t> encodeLightmap(const LightmapTexels& texels, const BakeContext& context,
                                         int scale) {
    std::vector<std::uint8_t> bytes(texels.light.size() * 3);
    auto encode = [scale](float v) { return lightmapByte(v, scale); };
    const std::size_t width = static_cast<std::size_t>(texels.width);
    parallelFor(static_cast<std::size_t>(texels.height), context, [&](std::size_t y) {
        // Lumels outside the charts share one light: a run of equal light is encoded once.
        for (std::size_t k = y * width; k < (y + 1) * width; ++k) {
            const Vec3 v = texels.light[k];
            // A row's first lumel is always encoded: the one before it belongs to another row,
            // whose bytes another thread may not have written yet, and lumel 0 has none before it.
            if (k > y * width && v.x == texels.light[k - 1].x && v.y == texels.light[k - 1].y &&
                v.z == texels.light[k - 1].z) {
                // Lumel 5, when equal to lumel 4, copies bytes 12 to 14 into 15 to 17, which also
                // serves longer runs since the previous bytes are always complete.
                std::copy_n(&bytes[3 * k - 3], 3, &bytes[3 * k]);
                continue;
            }
            bytes[3 * k] = encode(v.x);
            bytes[3 * k + 1] = encode(v.y);
            bytes[3 * k + 2] = encode(v.z);
        }
    });
    return bytes;
}
