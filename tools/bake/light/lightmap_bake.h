// The standard scene's light: each lumel's point lights with shadow rays, plus sky light.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/light/lightmap_texels.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/model/light_grid.h"
#include "tools/bake/model/model.h"
#include "tools/bake/model/sky.h"

#include <cstdint>
#include <span>
#include <vector>

struct BakeSettings {
    int skyRays = 32;          // hemisphere rays per lumel for the sky term
    float normalOffset = 0.5f; // sample points sit this far in front of their face
    Sky sky;
};

// Light arriving at a point of a surface with the given normal (sAxis, tAxis, normal: a frame)
// from the lights with the given indices into scene.lights, in that order, and the sky.
// seed varies the sky rays from one lumel to the next.
Vec3 lightAt(const Model& scene, const RayScene& rays, Vec3 point, Vec3 sAxis, Vec3 tAxis,
             Vec3 normal, std::uint32_t seed, const BakeSettings& settings,
             std::span<const int> lights);
// The same from every light of the scene.
Vec3 lightAt(const Model& scene, const RayScene& rays, Vec3 point, Vec3 sAxis, Vec3 tAxis,
             Vec3 normal, std::uint32_t seed, const BakeSettings& settings);

// The indices of the lights, in scene order, whose range reaches some point within `offset`
// of the box: no other light adds to a lumel in it. grid: the scene's lights.
std::vector<int> lightsReaching(const Model& scene, const LightGrid& grid, const Box& box,
                                float offset);

// Bakes every lumel whose square a triangle of its chart covers from the scene's lamps and the
// sky (its triangles' charts in `charts`, each triangle's first normal its face's); other
// lumels stay lumelEmpty. traced, if given, gets the rays traced. The result does not depend
// on the context's threads.
LightmapTexels bakeLightmap(const Model& scene, const MeshCharts& charts, const RayScene& rays,
                            const BakeSettings& settings, const BakeContext& context = {},
                            long long* traced = nullptr);
