// Baking each lumel's light: point lights with shadow rays, plus sky light.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/model/light_grid.h"
#include "tools/bake/model/model.h"
#include "tools/bake/model/sky.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

struct BakeSettings {
    int skyRays = 32;          // hemisphere rays per lumel for the sky term
    float normalOffset = 0.5f; // sample points sit this far in front of their face
    Sky sky;
};

enum LumelState : std::uint8_t { lumelEmpty = 0, lumelBaked = 1, lumelFilled = 2 };

// An allocator whose resize leaves new elements unwritten: a large lightmap's memory is then
// first written, page by page, by all threads rather than zeroed by one.
template <typename T> struct UnwrittenAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = UnwrittenAllocator<U>; };
    template <typename U> void construct(U*) noexcept {}
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Linear light per lumel, rows from t = 0.
struct LightmapTexels {
    int width = 0, height = 0;
    std::vector<Vec3, UnwrittenAllocator<Vec3>> light;
    std::vector<std::uint8_t, UnwrittenAllocator<std::uint8_t>> state;
    Vec3& at(int x, int y) { return light[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t& stateAt(int x, int y) { return state[static_cast<std::size_t>(y) * width + x]; }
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
// of the box from lo to hi: no other light adds to a lumel in it. grid: the scene's lights.
std::vector<int> lightsReaching(const Model& scene, const LightGrid& grid, Vec3 lo, Vec3 hi,
                                float offset);

// Bakes every lumel whose square a triangle of its chart covers from the scene's lamps and the
// sky (its triangles' charts in `charts`, each triangle's first normal its face's); other
// lumels stay lumelEmpty. traced, if given, gets the rays traced. The result does not depend
// on the context's threads.
LightmapTexels bakeLightmap(const Model& scene, const MeshCharts& charts, const RayScene& rays,
                            const BakeSettings& settings, const BakeContext& context = {},
                            long long* traced = nullptr);
