// The triangles that rays of a model's bake can meet.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/model/model.h"

#include <utility>
#include <vector>

// The opaque triangles, a two-sided surface's two sides as one target, told apart by the side
// a ray meets.
struct RayTargets {
    std::vector<std::pair<int, int>> sides; // input triangle seen from the front, from the back
    std::vector<int> fronts() const;        // each target's front, in target order
};

RayTargets rayTargets(const Model& scene, const BakeContext& context = {});

// A model's targets as one ray scene, a hit's triangle a target: what the light traces and the
// views of the standard scene render.
struct LightRays {
    LightRays(const Model& model, const BakeContext& context);
    RayTargets targets;
    RayScene scene;
    // The model's triangle that target t shows from the front.
    int front(int t) const { return targets.sides[t].first; }
};
