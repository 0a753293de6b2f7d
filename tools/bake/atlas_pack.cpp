/*
 * Sizes one padded lumel rectangle per face, packs them on horizontal shelves in a square atlas
 * and maps points of a face to normalized atlas coordinates. packCharts doubles the atlas side
 * from minSize until packShelves succeeds. Chart i belongs to face i throughout, because packing
 * visits rectangles in sorted order but writes each position at its original index.
 */
#include "tools/bake/atlas_pack.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

int chartLumelsS(const Face& face) {
    // The small bias keeps rounding from adding a lumel: a ratio of 4.00005 still gives 4
    // intervals, hence 5 lumels.
    return static_cast<int>(std::ceil(face.width / lumelSize - 1e-4f)) + 1;
}

int chartLumelsT(const Face& face) {
    return static_cast<int>(std::ceil(face.height / lumelSize - 1e-4f)) + 1;
}

bool packShelves(const std::vector<ChartRect>& sizes, int width, int height,
                 std::vector<ChartRect>& placed) {
    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (sizes[a].h != sizes[b].h)
            return sizes[a].h > sizes[b].h;
        if (sizes[a].w != sizes[b].w)
            return sizes[a].w > sizes[b].w;
        // Equal sizes fall back to the index because std::sort is not stable; this makes the
        // layout repeatable.
        return a < b;
    });
    placed = sizes;
    int x = 0, y = 0, shelf = 0;
    for (int i : order) {
        ChartRect& r = placed[i];
        if (r.w > width)
            return false;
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

AtlasLayout packCharts(const std::vector<Face>& faces, int minSize) {
    std::vector<ChartRect> sizes;
    for (const Face& face : faces)
        sizes.push_back(
            {0, 0, chartLumelsS(face) + 2 * chartPadding, chartLumelsT(face) + 2 * chartPadding});
    AtlasLayout atlas;
    for (int size = minSize; size <= 16384; size *= 2)
        if (packShelves(sizes, size, size, atlas.charts)) {
            atlas.width = atlas.height = size;
            return atlas;
        }
    throw std::runtime_error("the charts do not fit a 16384 x 16384 lightmap");
}

Vec2 atlasCoord(const AtlasLayout& atlas, int chart, Vec2 p) {
    const ChartRect& r = atlas.charts[chart];
    // The half lumel puts p.s = 0 on the centre of the first lumel inside the padding.
    float x = r.x + chartPadding + 0.5f + p.s / lumelSize;
    float y = r.y + chartPadding + 0.5f + p.t / lumelSize;
    return {x / atlas.width, y / atlas.height};
}
