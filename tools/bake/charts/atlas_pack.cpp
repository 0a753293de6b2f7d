/*
 * Packs padded chart rectangles into a square lightmap atlas and maps chart points to coordinates
 * in it. packCharts first tries full padding at the default lumel size while doubling the atlas;
 * if even the largest fails, it stays at that size, tightens the padding and searches for a
 * coarser lumel size. The lumel size and each chart's padding are stored in the layout, and
 * atlasCoord must read them from there because either may differ from the defaults.
 */
#include "tools/bake/charts/atlas_pack.h"
#include "tools/bake/charts/lumel_search.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

int chartLumels(float extent, float lumelSize) {
    return static_cast<int>(std::ceil(extent / lumelSize - 1e-4f)) + 1;
}

namespace {

// Indices of `from` reordered by key(i), largest first and stably, for keys in [0, most].
template <typename Key>
std::vector<int> byKeyDescending(const std::vector<int>& from, int most, Key key) {
    // A counting sort whose slot is most - key, so large keys come first. With most = 5 and keys
    // 2, 5, 2, key 5 starts at position 0 and key 2 at position 1, giving indices 1, 0, 2.
    std::vector<int> start(static_cast<std::size_t>(most) + 2, 0);
    for (int i : from)
        ++start[most - key(i) + 1];
    for (int k = 0; k <= most; ++k)
        start[k + 1] += start[k];
    std::vector<int> out(from.size());
    for (int i : from)
        out[start[most - key(i)]++] = i;
    return out;
}

} // namespace

bool packShelves(const std::vector<ChartRect>& sizes, int width, int height,
                 std::vector<ChartRect>& placed) {
    // What cannot fit is told before any sorting: a rectangle too large, or too much area.
    double area = 0;
    for (const ChartRect& r : sizes) {
        // These bounds also keep every width and height within the key range that the counting
        // passes index by.
        if (r.w < 0 || r.h < 0 || r.w > width || r.h > height)
            return false;
        area += static_cast<double>(r.w) * r.h;
    }
    if (area > static_cast<double>(width) * height)
        return false;
    // Tallest first, then widest, then in the given order: two stable counting passes.
    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // The less significant key goes first: the stable pass by height then keeps the width order
    // among equal heights.
    order = byKeyDescending(order, width, [&](int i) { return sizes[i].w; });
    order = byKeyDescending(order, height, [&](int i) { return sizes[i].h; });
    placed = sizes;
    int x = 0, y = 0, shelf = 0;
    for (int i : order) {
        ChartRect& r = placed[i];
        // A fresh shelf can take any rectangle, since none is wider than the area. The first one
        // on a shelf is its tallest, so later ones never raise it.
        if (x + r.w > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (y + r.h > height)
            return false;
        r.x = x;
        r.y = y;
        x += r.w;
        shelf = std::max(shelf, r.h);
    }
    return true;
}

int tightPadding(int inner, int full) {
    // With full = 3, an inner side of 8 gets 3, 4 gets 2, and 1 still gets 1.
    return std::clamp(inner / 2, 1, full);
}

namespace {

std::vector<ChartRect> chartSizes(const std::vector<Vec2>& extents, float lumelSize, bool tight) {
    std::vector<ChartRect> sizes;
    sizes.reserve(extents.size());
    for (const Vec2 extent : extents) {
        const int s = chartLumels(extent.s, lumelSize), t = chartLumels(extent.t, lumelSize);
        const int pad = tight ? tightPadding(std::min(s, t), chartPadding) : chartPadding;
        sizes.push_back({0, 0, s + 2 * pad, t + 2 * pad, pad});
    }
    return sizes;
}

bool packAt(const std::vector<Vec2>& extents, float lumelSize, int size, AtlasLayout& atlas) {
    // The charts are overwritten even when packing fails, so the caller passes a scratch layout.
    if (!packShelves(chartSizes(extents, lumelSize, true), size, size, atlas.charts))
        return false;
    atlas.width = atlas.height = size;
    atlas.lumelSize = lumelSize;
    return true;
}

} // namespace

AtlasLayout packCharts(const std::vector<Vec2>& extents, int minSize, int maxSize) {
    AtlasLayout atlas;
    const std::vector<ChartRect> full = chartSizes(extents, defaultLumelSize, false);
    for (int size = minSize; size <= maxSize; size *= 2)
        if (packShelves(full, size, size, atlas.charts)) {
            atlas.width = atlas.height = size;
            return atlas;
        }
    // Tight padding, then coarser steps until the charts fit.
    AtlasLayout trial;
    // Step 0 keeps the default lumel size and changes only the padding; step 4 gives 3.0 + 4 *
    // 0.25 = 4.0. Swapping only on success leaves the latest fitting layout in atlas, whatever
    // failed trials follow.
    const long step = firstFittingStep(
        [&](long step) {
            if (!packAt(extents, defaultLumelSize + lumelSizeStep * step, maxSize, trial))
                return false;
            std::swap(atlas, trial);
            return true;
        },
        1L << 25);
    if (step < 0)
        throw std::runtime_error("the charts do not fit a lightmap at any lumel size");
    return atlas;
}

Vec2 atlasCoord(const AtlasLayout& atlas, int chart, Vec2 p) {
    const ChartRect& r = atlas.charts[chart];
    // For a chart at x = 10 with padding 2 and lumel size 4, p.s = 8 gives 10 + 2 + 0.5 + 2 =
    // 14.5, the centre of lumel 14.
    float x = r.x + r.padding + 0.5f + p.s / atlas.lumelSize;
    float y = r.y + r.padding + 0.5f + p.t / atlas.lumelSize;
    return {x / atlas.width, y / atlas.height};
}

double atlasFill(const std::vector<ChartRect>& charts, int width, int height) {
    double used = 0;
    for (const ChartRect& r : charts)
        used += static_cast<double>(r.w) * r.h;
    return used / (static_cast<double>(width) * height);
}
