// Sample points of a model's lumels that would see the inside of other geometry:
// behind a surface laid just over theirs, buried in a solid, or across a wall from the
// lumel's centre.
#pragma once

#include "tools/bake/core/unwritten.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/light/ray_targets.h"
#include "tools/bake/model/model.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Bits 0 to 3: that point of the lumel lies across a wall from its centre, which takes its
// place.
constexpr std::uint8_t sampleBuried = 1 << 4; // no point in front found: filled from neighbours

// Both written in full by rescueSamples, block by block on all threads.
struct SampleRescue {
    // Per sample: how much further out its points go.
    Unwritten<float> lift;
    // Per sample: the bits above.
    Unwritten<std::uint8_t> state;
};

struct RescueScene {
    const Model& scene;
    const RayScene& rays;
    const RayTargets& targets;
    const std::vector<Vec3>& centres; // per sample, on its surface
    const std::vector<Vec3>& normals; // per sample, unit
    float offset;                     // points sit this far in front of their surface
    float reach;                      // how far probes look for the back of a surface
    // A lumel's four points on its surface.
    std::function<std::array<Vec3, 4>(std::size_t)> corners;
};

// Probes the samples [first, end): a sample whose probes mostly meet the backs of surfaces is
// moved out in front of the nearest of them when that leaves it free, and marked buried
// otherwise; a point that a ray from the centre cannot reach is replaced by the centre.
// out is sized for every sample. Returns the rays traced.
long long rescueSamples(const RescueScene& in, std::size_t first, std::size_t end,
                        SampleRescue& out);
