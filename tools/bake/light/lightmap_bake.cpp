#include "tools/bake/light/lightmap_bake.h"

#include "tools/bake/core/parallel.h"
#include "tools/bake/light/hemisphere.h"
#include "tools/bake/light/mesh_samples.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>

namespace {

// Sky rays look this far for something in the way; beyond it the place is open.
constexpr float skyRayLength = 600;

// Lumels' shadow and sky rays in one bundle, with what each ray brings: a shadow ray its
// light's share where nothing is in the way, a sky ray the sky's radiance along it.
struct LumelRays {
    RayBundle bundle;
    std::vector<Vec3> brings;
};

// Appends a lumel's rays: shadow rays for the lights it may see, then n sky rays. Returns the
// shadow rays' count.
int addLumelRays(LumelRays& out, const Model& scene, Vec3 point, Vec3 sAxis, Vec3 tAxis,
                 Vec3 normal, std::uint32_t seed, const BakeSettings& settings,
                 std::span<const int> lights) {
    constexpr float tMin = 0.01f;
    Vec3 origin = point + normal * settings.normalOffset;
    int shadowRays = 0;
    for (int id : lights) {
        const MeshLight& light = scene.lights[id];
        Vec3 toLight = light.position - origin;
        float distance = length(toLight);
        const float metres = distance * scene.metresPerUnit;
        if (metres >= light.falloff.range || distance <= 0)
            continue;
        Vec3 direction = toLight * (1.0f / distance);
        float lambert = dot(normal, direction);
        if (lambert <= 0)
            continue;
        out.bundle.add(origin, direction, tMin, distance - tMin);
        out.brings.push_back(light.color * (lambert * falloffAt(light.falloff, metres)));
        ++shadowRays;
    }
    // Cosine-weighted hemisphere on a rotated Fibonacci lattice: a ray's weight is 1/n.
    const int n = std::max(settings.skyRays, 1);
    const HemisphereTurn turn = hemisphereTurn(seed);
    for (int k = 0; k < n; ++k) {
        const Vec3 direction = hemisphereDirection(k, n, turn, sAxis, tAxis, normal);
        out.bundle.add(origin, direction, tMin, skyRayLength);
        out.brings.push_back(skyRadiance(settings.sky, direction));
    }
    return shadowRays;
}

// The light of the lumel whose rays start at `first`, after the bundle is traced; summed in
// ray order.
Vec3 lumelLight(const LumelRays& rays, std::size_t first, int shadowRays,
                const BakeSettings& settings) {
    Vec3 sum{}, open{};
    std::size_t k = first;
    for (int i = 0; i < shadowRays; ++i, ++k)
        if (!rays.bundle.blocked(k))
            sum = sum + rays.brings[k];
    const int n = std::max(settings.skyRays, 1);
    for (int i = 0; i < n; ++i, ++k)
        open = open + (rays.bundle.blocked(k) ? settings.sky.ground : rays.brings[k]);
    return sum + open * (1.0f / n);
}

} // namespace

Vec3 lightAt(const Model& scene, const RayScene& rays, Vec3 point, Vec3 sAxis, Vec3 tAxis,
             Vec3 normal, std::uint32_t seed, const BakeSettings& settings) {
    std::vector<int> all(scene.lights.size());
    std::iota(all.begin(), all.end(), 0);
    return lightAt(scene, rays, point, sAxis, tAxis, normal, seed, settings, all);
}

std::vector<int> lightsReaching(const Model& scene, const LightGrid& grid, const Box& box,
                                float offset) {
    // A margin for rounding: a light kept in vain costs a distance, one lost would cost light.
    const float margin = offset + 1;
    const Vec3 lo = box.lo, hi = box.hi;
    std::vector<int> reaching;
    grid.candidates(lo - Vec3{margin, margin, margin}, hi + Vec3{margin, margin, margin}, reaching);
    std::erase_if(reaching, [&](int k) {
        const MeshLight& light = scene.lights[k];
        Vec3 p = light.position, d{};
        d.x = std::max({lo.x - margin - p.x, 0.0f, p.x - hi.x - margin});
        d.y = std::max({lo.y - margin - p.y, 0.0f, p.y - hi.y - margin});
        d.z = std::max({lo.z - margin - p.z, 0.0f, p.z - hi.z - margin});
        return !(length(d) * scene.metresPerUnit < light.falloff.range);
    });
    return reaching;
}

Vec3 lightAt(const Model& scene, const RayScene& rays, Vec3 point, Vec3 sAxis, Vec3 tAxis,
             Vec3 normal, std::uint32_t seed, const BakeSettings& settings,
             std::span<const int> lights) {
    LumelRays traced;
    const int shadowRays =
        addLumelRays(traced, scene, point, sAxis, tAxis, normal, seed, settings, lights);
    rays.occluded(traced.bundle);
    return lumelLight(traced, 0, shadowRays, settings);
}

LightmapTexels bakeLightmap(const Model& scene, const MeshCharts& charts, const RayScene& rays,
                            const BakeSettings& settings, const BakeContext& context,
                            long long* traced) {
    LightmapTexels texels;
    texels.width = charts.width;
    texels.height = charts.height;
    texels.light.assign(static_cast<std::size_t>(charts.width) * charts.height, Vec3{});
    texels.state.assign(texels.light.size(), lumelEmpty);
    const LightGrid grid(scene.lights, scene.metresPerUnit);
    const std::vector<std::vector<int>> members = chartMembers(charts);
    std::vector<std::vector<int>> reaching(members.size());
    constexpr std::size_t runCharts = 256;
    parallelFor((members.size() + runCharts - 1) / runCharts, context, [&](std::size_t r) {
        for (std::size_t c = r * runCharts; c < std::min(members.size(), (r + 1) * runCharts);
             ++c) {
            Box box;
            for (int t : members[c])
                for (const Vec3& p : scene.triangles[t].p)
                    box.add(p);
            reaching[c] = lightsReaching(scene, grid, box, settings.normalOffset);
        }
    });

    // The lumels of every scene are sampled alike, here a band of a chart's rows at a time;
    // a band's rays go in bundles of up to 64 lumels', which keeps each thread's memory small.
    // Every lumel depends only on its own inputs, so the order in which threads take bands
    // does not change a byte of the result.
    const std::vector<ChartBand> bands = chartBands(charts);
    std::atomic<long long> count{0};
    parallelFor(bands.size(), context, [&](std::size_t b) {
        const std::vector<LumelSample> samples = sampleBand(charts, members, bands[b]);
        constexpr std::size_t bundleLumels = 64;
        LumelRays bundle;
        std::vector<std::pair<std::size_t, int>> lumels; // first ray, shadow rays
        for (std::size_t first = 0; first < samples.size(); first += bundleLumels) {
            const std::size_t end = std::min(samples.size(), first + bundleLumels);
            bundle.bundle.clear();
            bundle.brings.clear();
            lumels.clear();
            for (std::size_t i = first; i < end; ++i) {
                const LumelSample& s = samples[i];
                const MeshTriangle& t = scene.triangles[s.triangle];
                const Vec3 point = t.p[0] + (t.p[1] - t.p[0]) * s.b1 + (t.p[2] - t.p[0]) * s.b2;
                const Frame frame = frameAround(t.n[0]);
                const std::size_t firstRay = bundle.bundle.size();
                lumels.push_back({firstRay, addLumelRays(bundle, scene, point, frame.s, frame.t,
                                                         t.n[0], lumelSeed(s.lumel), settings,
                                                         reaching[charts.chart[s.triangle]])});
            }
            rays.occluded(bundle.bundle);
            count += static_cast<long long>(bundle.bundle.size());
            for (std::size_t i = first; i < end; ++i) {
                const auto [firstRay, shadowRays] = lumels[i - first];
                texels.light[samples[i].lumel] = lumelLight(bundle, firstRay, shadowRays, settings);
                texels.state[samples[i].lumel] = lumelBaked;
            }
        }
    });
    if (traced)
        *traced = count;
    return texels;
}
