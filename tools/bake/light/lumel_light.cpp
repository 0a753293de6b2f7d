/*
 * Works out where a lumel's rays start and gathers the light they bring, for a block of lumels
 * [first, end) at a time. Texture-space offsets become four points on the sample's triangle, which
 * are lifted off the surface; shadow rays to the lights and hemisphere rays to the sky then leave
 * from these points or from their centre. Rays are collected in one bundle, traced together, and
 * read back in the order they were added, so the adding and reading loops must skip the same
 * lumels. Direct light is added to what the output holds, while sky light overwrites it. Spans
 * named lumels count from the block's start, whereas the output spans and the sample views are
 * indexed by the lumel's own number.
 */
#include "tools/bake/light/lumel_light.h"

#include "tools/bake/core/parallel.h"
#include "tools/bake/image/noise.h"
#include "tools/bake/light/hemisphere.h"
#include "tools/bake/model/light_grid.h"
#include "tools/bake/model/sky.h"

#include <cmath>
#include <limits>

namespace {

Vec3 pointAt(const MeshTriangle& t, float b1, float b2) {
    return t.p[0] + (t.p[1] - t.p[0]) * b1 + (t.p[2] - t.p[0]) * b2;
}

} // namespace

// Tests each chart by the box around its triangles, so a lamp may be listed that reaches the box
// but no sample; direct() still weighs each lamp by distance. Charts go to the threads in runs of
// 256, each writing its own entries, so no lock is needed: 600 charts make 3 runs, the last
// holding 512 to 599.
std::vector<std::vector<int>> lampsOfCharts(const Model& model, const MeshCharts& charts,
                                            float offset, const BakeContext& context) {
    const LightGrid grid(model.lights, model.metresPerUnit);
    const std::vector<std::vector<int>> members = chartMembers(charts);
    std::vector<std::vector<int>> lamps(members.size());
    // Samples sit in front of their surface, lifted out of others by up to the rescue's reach.
    const float reach = offset + rescueReach * charts.lumelSize;
    constexpr std::size_t runCharts = 256;
    parallelFor((members.size() + runCharts - 1) / runCharts, context, [&](std::size_t r) {
        for (std::size_t c = r * runCharts; c < std::min(members.size(), (r + 1) * runCharts);
             ++c) {
            Box box;
            for (int t : members[c])
                for (const Vec3& p : model.triangles[t].p)
                    box.add(p);
            lamps[c] = lightsReaching(model, grid, box, reach);
            // Directional lights are traced for whole blocks by direct(), so leaving them here
            // would light the chart with them a second time, from a position.
            std::erase_if(lamps[c], [&](int k) {
                return model.lights[k].kind == MeshLightKind::directional;
            });
        }
    });
    return lamps;
}

// Moves the point by 2% of its distance to the centroid, but by no more than a twentieth of a
// lumel: with lumels of 0.1 and a distance of 1, the step is 0.005, not 0.02. A point already at
// the centroid is returned as it is, which avoids dividing by zero.
Vec3 LumelLight::pulledIn(const MeshTriangle& tri, float b1, float b2) const {
    const Vec3 p = pointAt(tri, b1, b2);
    const Vec3 towards = (tri.p[0] + tri.p[1] + tri.p[2]) * (1.0f / 3) - p;
    const float distance = length(towards);
    const float step = std::min(0.02f * distance, 0.05f * charts.lumelSize);
    return distance > 0 ? p + towards * (step / distance) : p;
}

std::array<Vec3, subSamples> LumelLight::corners(const Lumels& l, std::size_t i) const {
    std::array<Vec3, subSamples> out;
    const LumelSample& s = l.samples[i];
    const MeshTriangle& tri = scene.triangles[s.triangle];
    // The lumel's square in the triangle's barycentric weights, kept on the triangle.
    Vec2 f[3];
    for (int k = 0; k < 3; ++k)
        f[k] = {charts.uv[s.triangle][k].s * charts.width,
                charts.uv[s.triangle][k].t * charts.height};
    // The matrix takes a change in (b1, b2) to a move in lumels, and its inverse turns the
    // quarter-lumel offsets into weights. With edges (4, 0) and (0, 8), det is 32 and the offset
    // (0.25, -0.25) changes b1 by 0.0625 and b2 by -0.03125.
    float a = f[1].s - f[0].s, b = f[2].s - f[0].s, c = f[1].t - f[0].t, d = f[2].t - f[0].t;
    float det = a * d - b * c;
    constexpr float corner[subSamples][2] = {
        {-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
    for (int k = 0; k < subSamples; ++k) {
        float b1 = s.b1, b2 = s.b2;
        // A triangle with almost no area in the chart has no usable inverse, so its four points
        // all stay at the sample.
        if (std::fabs(det) > 1e-12f) {
            float du = corner[k][0], dv = corner[k][1];
            b1 += (d * du - b * dv) / det;
            b2 += (-c * du + a * dv) / det;
            b1 = std::max(b1, 0.0f);
            b2 = std::max(b2, 0.0f);
            // Scaling puts a point beyond the far edge back onto it: weights 0.9 and 0.3 become
            // 0.75 and 0.25, leaving corner 0 none.
            if (b1 + b2 > 1) {
                float sum = b1 + b2;
                b1 /= sum;
                b2 /= sum;
            }
        }
        out[k] = pulledIn(tri, b1, b2);
    }
    return out;
}

LumelLight::Lumel LumelLight::lumel(const Lumels& l, std::size_t i) const {
    Lumel out;
    const LumelSample& s = l.samples[i];
    const MeshTriangle& tri = scene.triangles[s.triangle];
    const Vec3 n = l.normal[i];
    const float b0 = 1 - s.b1 - s.b2;
    Vec3 smooth = normalize(tri.n[0] * b0 + tri.n[1] * s.b1 + tri.n[2] * s.b2);
    // An interpolated normal more than about 78 degrees from the face's own is dropped for the
    // face normal.
    out.shading = dot(smooth, n) > 0.2f ? smooth : n;
    out.points = corners(l, i);
    const SampleRescue* rescue = l.rescue;
    // The lift follows the face normal, not the shading normal, so it moves points straight off
    // the triangle's plane.
    const Vec3 up = n * (offset + (rescue ? rescue->lift[i] : 0));
    const Vec3 centre = l.position.empty() ? pulledIn(tri, s.b1, s.b2) : l.position[i];
    out.centre = centre + up;
    // Bit k of the rescue's state sends point k to the centre: a state of 5 replaces points 0 and
    // 2 and keeps 1 and 3.
    for (int k = 0; k < subSamples; ++k)
        out.points[k] = (rescue && rescue->state[i] & (1 << k) ? centre : out.points[k]) + up;
    return out;
}

std::vector<LumelLight::Lumel> LumelLight::lumelsOf(const Lumels& l, std::size_t first,
                                                    std::size_t end) const {
    std::vector<Lumel> out(end - first);
    for (std::size_t i = first; i < end; ++i)
        out[i - first] = lumel(l, i);
    return out;
}

long long LumelLight::direct(const Lumels& lit, std::size_t first, std::size_t end,
                             std::span<const Lumel> lumels, std::span<Vec3> out) const {
    long long traced = 0;
    // A distant light: rays from the four points of each sample facing it.
    RayBundle bundle;
    bundle.reserve((end - first) * subSamples);
    auto distant = [&](Vec3 toLight, Vec3 color) {
        bundle.clear();
        // Zero marks a lumel that adds no rays; the reading loop skips on it to keep its ray index
        // in step.
        std::vector<float> lambert(end - first, 0);
        for (std::size_t i = first; i < end; ++i) {
            float l = dot(lumels[i - first].shading, toLight);
            // Both normals must face the light, since a smoothed normal can lean towards a light
            // that is behind the triangle itself.
            if (l <= 0 || dot(lit.normal[i], toLight) <= 0)
                continue;
            lambert[i - first] = l;
            for (const Vec3& p : lumels[i - first].points)
                bundle.add(p, toLight, 0, std::numeric_limits<float>::infinity());
        }
        rays->scene.occluded(bundle);
        traced += static_cast<long long>(bundle.size());
        std::size_t ray = 0;
        for (std::size_t i = first; i < end; ++i) {
            if (lambert[i - first] <= 0)
                continue;
            // The share of unblocked points softens shadow edges: a lambert of 0.8 with three of
            // four points lit brings 0.6 of the colour.
            int seen = 0;
            for (int k = 0; k < subSamples; ++k)
                seen += !bundle.blocked(ray++);
            out[i] = out[i] + color * (lambert[i - first] * seen / subSamples);
        }
    };
    if (options.sun)
        distant(toSun, sunColor * sunStrength);
    if (!options.modelLights)
        return traced;
    for (const MeshLight& light : scene.lights)
        if (light.kind == MeshLightKind::directional)
            distant(normalize(-light.direction), light.color);
    // The lamps: a shadow ray from each sample's centre to each lamp reaching its chart,
    // all in one bundle.
    bundle.clear();
    // Entry r is the unshadowed light of ray r, so the bundle and this list must grow together.
    std::vector<Vec3> brings;
    std::vector<std::size_t> raysEnd(end - first);
    for (std::size_t i = first; i < end; ++i) {
        const Vec3 origin = lumels[i - first].centre;
        for (int id : lamps[charts.chart[lit.samples[i].triangle]]) {
            const MeshLight& light = scene.lights[id];
            Vec3 toLight = light.position - origin;
            const float distance = length(toLight);
            if (distance <= 0)
                continue;
            toLight = toLight * (1 / distance);
            const float lambert = dot(lumels[i - first].shading, toLight);
            if (lambert <= 0 || dot(lit.normal[i], toLight) <= 0)
                continue;
            // Metres are for the falloff alone; the shadow ray's length stays in model units.
            float strength = lambert * falloffAt(light.falloff, distance * scene.metresPerUnit);
            // Cosines shrink as angles grow, so the outer cone is the lower edge: light fades from
            // full at the inner cone to none at the outer.
            if (light.kind == MeshLightKind::spot)
                strength *= smoothstep(std::cos(light.outerCone), std::cos(light.innerCone),
                                       dot(-toLight, normalize(light.direction)));
            const Vec3 c = light.color * strength;
            if (std::max({c.x, c.y, c.z}) < 1e-5f)
                continue;
            // The ray stops at the lamp, so surfaces beyond it cast no shadow here.
            bundle.add(origin, toLight, 0, distance);
            brings.push_back(c);
        }
        // Set even when no lamp added a ray, which gives the lumel an empty run below.
        raysEnd[i - first] = bundle.size();
    }
    rays->scene.occluded(bundle);
    traced += static_cast<long long>(bundle.size());
    std::size_t ray = 0;
    for (std::size_t i = first; i < end; ++i)
        for (; ray < raysEnd[i - first]; ++ray)
            if (!bundle.blocked(ray))
                out[i] = out[i] + brings[ray];
    return traced;
}

LumelLight::Landing LumelLight::hitSample(Vec3 origin, Vec3 direction, const RayHit& hit) const {
    const auto [front, back] = rays->targets.sides[hit.triangle];
    // A ray running against the front triangle's normal met the front; otherwise it met the back,
    // whose index is negative where there is none.
    const int t = dot(direction, frontNormal(scene.triangles[front])) < 0 ? front : back;
    if (t < 0)
        return {};
    const auto [b1, b2] = cornerWeights(scene.triangles[t], origin + direction * hit.distance);
    const auto& uv = charts.uv[t];
    float u = (uv[0].s + (uv[1].s - uv[0].s) * b1 + (uv[2].s - uv[0].s) * b2) * charts.width;
    float v = (uv[0].t + (uv[1].t - uv[0].t) * b1 + (uv[2].t - uv[0].t) * b2) * charts.height;
    // A coordinate on the far border would fall outside: u = 512 in a width of 512 becomes 511.
    const int x = std::clamp(static_cast<int>(u), 0, charts.width - 1);
    const int y = std::clamp(static_cast<int>(v), 0, charts.height - 1);
    // A chart's padded rectangle holds its own samples only.
    const ChartRect& rect = charts.rects[charts.chart[t]];
    // Tries the hit's own lumel, then its neighbours row by row, and takes the first with a
    // sample, which need not be the nearest. This serves hits near chart edges, where the lumel
    // itself may have none.
    for (int r = 0; r <= 1; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                int nx = x + dx, ny = y + dy;
                if (nx < rect.x || ny < rect.y || nx >= rect.x + rect.w || ny >= rect.y + rect.h)
                    continue;
                int j = samples.sampleOf[static_cast<std::size_t>(ny) * charts.width + nx];
                if (j >= 0)
                    return {j, material(t)};
            }
    return {};
}

RayBundle LumelLight::traceSky(const Lumels& l, std::size_t first, std::size_t end,
                               std::span<const Lumel> lumels, int round,
                               std::span<const std::uint32_t> raysOf) const {
    RayBundle bundle;
    bundle.reserve((end - first) *
                   static_cast<std::size_t>(round == 0 ? skyRays() : skyRays() / 2));
    for (std::size_t i = first; i < end; ++i) {
        const int n = roundRays(raysOf[i], round);
        if (n == 0)
            continue;
        // Seeding by the lumel's own number, not its place in the block, keeps its directions the
        // same however the lumels are split up.
        const HemisphereTurn turn = hemisphereTurn(lumelSeed(l.samples[i].lumel, round));
        const Vec3 normal = l.normal[i];
        const Frame frame = frameAround(normal);
        // Rays take the four points in turn, so 32 rays send 8 from each.
        for (int k = 0; k < n; ++k)
            bundle.add(lumels[i - first].points[k % subSamples],
                       hemisphereDirection(k, n, turn, frame.s, frame.t, normal), 0,
                       options.skyReach);
    }
    if (nearestHits)
        rays->scene.nearest(bundle);
    else
        rays->scene.occluded(bundle);
    return bundle;
}

long long LumelLight::sky(const Lumels& l, std::size_t first, std::size_t end,
                          std::span<const Lumel> lumels, std::span<Vec3> gathered,
                          std::span<std::uint32_t> raysOf, std::span<float> reach,
                          Landed* landed) const {
    const int n = skyRays();
    std::vector<Vec3> sum(end - first);
    std::vector<int> met(end - first, 0);
    std::vector<float> nearness(end - first, 0); // the sum of 1 / distance
    long long traced = 0;
    for (int round = 0; round < skyRounds(); ++round) {
        // The second round sees the first's count of blocked rays: with n = 32, 17 blocked raise
        // the total to 48, while 16 leave it at 32 and the round adds none.
        for (std::size_t i = first; i < end; ++i)
            raysOf[i] = round == 0 ? n : 2 * met[i - first] > n ? raysOf[i] + n / 2 : raysOf[i];
        // Samples are appended without clearing, so landed should come in empty for the first
        // lumel's run to start at 0.
        if (landed) {
            landed->samples[round].reserve((end - first) * static_cast<std::size_t>(n));
            landed->end[round].resize(end - first);
        }
        const RayBundle bundle = traceSky(l, first, end, lumels, round, raysOf);
        traced += static_cast<long long>(bundle.size());
        std::size_t ray = 0;
        for (std::size_t i = first; i < end; ++i) {
            for (int k = 0; k < roundRays(raysOf[i], round); ++k, ++ray) {
                const Vec3 dir = bundle.direction(ray);
                if (nearestHits ? bundle.hit(ray).triangle < 0 : !bundle.blocked(ray)) {
                    sum[i - first] = sum[i - first] + skyRadiance(options.sky, dir);
                    continue;
                }
                ++met[i - first];
                // Counted before the landing is looked up, so rays that meet a back or find no
                // sample bring this too.
                sum[i - first] = sum[i - first] + options.blockedSky;
                if (!nearestHits)
                    continue;
                const RayHit hit = bundle.hit(ray);
                // The floor keeps the reciprocal finite for a hit at distance zero.
                nearness[i - first] += 1 / std::max(hit.distance, 1e-6f);
                const auto landing = hitSample(bundle.origin(ray), dir, hit);
                if (landing.sample < 0)
                    continue;
                sum[i - first] = sum[i - first] + landing.material->emissive;
                if (landed)
                    landed->samples[round].push_back(landing.sample);
            }
            if (landed)
                landed->end[round][i - first] =
                    static_cast<std::uint32_t>(landed->samples[round].size());
        }
    }
    for (std::size_t i = first; i < end; ++i) {
        gathered[i] = sum[i - first] * (1.0f / raysOf[i]);
        // Rays that met nothing count as infinitely far: 32 rays with 8 hits at distance 2 give 32
        // / 4 = 8. Without nearest hits no distances are known, and the reach is infinite.
        reach[i] = nearness[i - first] > 0 ? raysOf[i] / nearness[i - first]
                                           : std::numeric_limits<float>::infinity();
    }
    return traced;
}
