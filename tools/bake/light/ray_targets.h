// The triangles that rays of a model's bake can meet.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/model/model.h"

#include <utility>
#include <vector>

// The opaque triangles as one ray scene; a two-sided surface's two sides share one triangle,
// told apart by the side a ray meets.
struct RayTargets {
    std::vector<MeshTriangle> triangles;
    std::vector<std::pair<int, int>> sides; // input triangle seen from the front, from the back
};

RayTargets rayTargets(const Model& scene, const BakeContext& context = {});
