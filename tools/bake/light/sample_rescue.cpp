#include "tools/bake/light/sample_rescue.h"

#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/light/hemisphere.h"

#include <algorithm>
#include <span>

namespace {

constexpr int probes = 8;

// Traces each sample's probes from its centre lifted by lift[i]; for those that mostly meet
// backs of surfaces, the height over the surface of the highest back met, for those that meet
// nothing, -2, and -1 for the rest.
void probe(const RescueScene& in, const std::vector<std::size_t>& which,
           std::span<const float> lift, std::vector<float>& backHeight, long long& traced) {
    RayBundle bundle;
    bundle.reserve(which.size() * probes);
    for (std::size_t i : which) {
        const Vec3 n = in.normals[i];
        const Frame frame = frameAround(n);
        const HemisphereTurn turn = hemisphereTurn(mix(static_cast<std::uint32_t>(i)));
        for (int k = 0; k < probes; ++k)
            bundle.add(in.centres[i] + n * (in.offset + lift[i]),
                       hemisphereDirection(k, probes, turn, frame.s, frame.t, n), 0, in.reach);
    }
    in.rays.nearest(bundle);
    traced += static_cast<long long>(bundle.size());
    std::size_t ray = 0;
    for (std::size_t w = 0; w < which.size(); ++w) {
        const Vec3 n = in.normals[which[w]];
        int backs = 0, hits = 0;
        float height = 0;
        for (int k = 0; k < probes; ++k, ++ray) {
            const RayHit hit = bundle.hit(ray);
            if (hit.triangle < 0)
                continue;
            ++hits;
            const auto [front, back] = in.targets.sides[hit.triangle];
            const Vec3 dir = bundle.direction(ray);
            if (back >= 0 || dot(dir, frontNormal(in.scene.triangles[front])) <= 0)
                continue;
            ++backs;
            height = std::max(height, hit.distance * dot(dir, n));
        }
        backHeight[w] = 2 * backs > probes ? height : hits > 0 ? -1.0f : -2.0f;
    }
}

} // namespace

long long rescueSamples(const RescueScene& in, std::size_t first, std::size_t end,
                        SampleRescue& out) {
    long long traced = 0;
    std::vector<std::size_t> all;
    for (std::size_t i = first; i < end; ++i) {
        all.push_back(i);
        out.lift[i] = 0;
        out.state[i] = 0;
    }
    std::vector<float> height(all.size());
    probe(in, all, out.lift, height, traced);
    // Those behind a surface go out past it and look again.
    std::vector<std::size_t> moved;
    for (std::size_t w = 0; w < all.size(); ++w)
        if (height[w] >= 0) {
            moved.push_back(all[w]);
            out.lift[all[w]] = height[w] + in.offset;
        }
    if (!moved.empty()) {
        std::vector<float> again(moved.size());
        probe(in, moved, out.lift, again, traced);
        for (std::size_t w = 0; w < moved.size(); ++w)
            if (again[w] >= 0) {
                out.lift[moved[w]] = 0;
                out.state[moved[w]] = sampleBuried;
            }
    }
    // A ray from the centre to each of the four points, at the height they are used at, where
    // the probes met something near.
    std::vector<std::size_t> near;
    for (std::size_t w = 0; w < all.size(); ++w)
        if (height[w] > -2)
            near.push_back(all[w]);
    RayBundle bundle;
    bundle.reserve(near.size() * 4);
    std::vector<std::array<Vec3, 4>> corners;
    corners.reserve(near.size());
    for (std::size_t i : near) {
        const Vec3 up = in.normals[i] * (in.offset + out.lift[i]);
        corners.push_back(in.corners(i));
        for (const Vec3& c : corners.back()) {
            const Vec3 to = c - in.centres[i];
            const float distance = length(to);
            bundle.add(in.centres[i] + up, distance > 0 ? to * (1 / distance) : in.normals[i], 0,
                       distance);
        }
    }
    in.rays.occluded(bundle);
    traced += static_cast<long long>(bundle.size());
    std::size_t ray = 0;
    for (std::size_t i : near)
        for (int k = 0; k < 4; ++k, ++ray)
            if (bundle.blocked(ray))
                out.state[i] |= static_cast<std::uint8_t>(1 << k);
    return traced;
}
