// A model's triangles welded by position into connected pieces.
#pragma once

#include "tools/bake/model/model.h"

#include <cstdint>
#include <vector>

struct WeldedCorners {
    std::vector<int> point; // per corner (3 per triangle): its welded point
    std::vector<int> piece; // per triangle: its connected piece, numbered from 0
    int pieces = 0;
};

// Corners closer than a millionth of the model's size are one point; triangles sharing a
// point are one piece.
WeldedCorners weldCorners(const std::vector<MeshTriangle>& triangles);

// The key of the edge between two welded points, the same in either direction.
inline std::uint64_t edgeKey(int a, int b) {
    const auto lo = static_cast<std::uint64_t>(a < b ? a : b);
    const auto hi = static_cast<std::uint64_t>(a < b ? b : a);
    return lo << 32 | hi;
}
