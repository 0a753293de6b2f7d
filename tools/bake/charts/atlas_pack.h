// Lightmap charts: their lumel grids and their places in the atlas.
#pragma once

#include "tools/bake/core/vec3.h"

#include <vector>

// World units per lumel, the same for every face: this unless the charts need a coarser one
// to fit the largest atlas, which the 32-bit viewer can still load.
constexpr float defaultLumelSize = 3.0f;
constexpr float lumelSizeStep = 0.25f;
constexpr int maxAtlasSize = 8192;
// Lumels around each chart that dilation fills, so filtering and the coarser mipmaps read the
// chart's own light.
constexpr int chartPadding = 3;

struct ChartRect {
    int x = 0, y = 0;           // lower corner of the padded rectangle in the atlas
    int w = 0, h = 0;           // padded size
    int padding = chartPadding; // lumels of the rectangle on each side of the chart's own
};

// The padding of a chart whose shorter side has `inner` lumels, where the lumels are too few
// for the full padding round every chart: a small chart's would take most of its rectangle,
// and one lumel keeps filtering within the chart.
int tightPadding(int inner, int full);

struct AtlasLayout {
    int width = 0, height = 0;
    float lumelSize = defaultLumelSize;
    std::vector<ChartRect> charts; // one per chart, in chart order
};

// Lumels along a side of a chart of this extent: lumel k sits at k * lumelSize, so the extent
// lies between the centres of the first and the last lumel.
int chartLumels(float extent, float lumelSize = defaultLumelSize);

// Shelf packing of rectangles (w, h) into a width x height area, tallest first; false when they
// do not fit, and then `placed` holds nothing of use.
bool packShelves(const std::vector<ChartRect>& sizes, int width, int height,
                 std::vector<ChartRect>& placed);
// The smallest square power-of-two atlas (at least minSize) that holds a chart of each extent
// at the default lumel size; when even maxSize is too small, the charts' tight padding and the
// finest lumel size (in steps of lumelSizeStep) whose charts fit a maxSize atlas.
AtlasLayout packCharts(const std::vector<Vec2>& extents, int minSize = 256,
                       int maxSize = maxAtlasSize);

// The share of a width x height atlas inside the charts' padded rectangles.
double atlasFill(const std::vector<ChartRect>& charts, int width, int height);

// Atlas coordinates in [0, 1] of the chart point p (world units from the chart's origin).
Vec2 atlasCoord(const AtlasLayout& atlas, int chart, Vec2 p);
