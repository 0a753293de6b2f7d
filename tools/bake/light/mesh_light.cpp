#include "tools/bake/light/mesh_light.h"

#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/light/chart_filter.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/light/hemisphere.h"
#include "tools/bake/light/mesh_samples.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/model/scene_model.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

// Today's sun: its colour and the irradiance it gives a surface facing it.
const Vec3 sunColor{1.0f, 0.94f, 0.84f};
constexpr float sunStrength = 1.15f;
// Lit surfaces are exposed so that all but this share of them stay below white.
constexpr float exposurePercentile = 0.98f;
constexpr float exposureTarget = 0.92f;
// Lumels are sampled at four points of their square, for shadow edges and sky rays alike.
constexpr int subSamples = 4;

Vec3 skyRadiance(Vec3 direction) {
    static const SceneModel today;
    if (direction.y <= 0) // below the horizon: light thrown back by open ground
        return today.bounceColor;
    return today.skyColor * (0.55f + 0.45f * direction.y);
}

// Runs job(k) for k in [0, count) on the bake's threads, telling the progress on the calling
// thread every tenth of a second.
void runStage(const MeshLightOptions& options, const char* stage, std::size_t count,
              const std::function<void(std::size_t)>& job) {
    if (options.progress)
        options.progress(stage, 0);
    std::atomic<std::size_t> done{0};
    const auto caller = std::this_thread::get_id();
    auto last = std::chrono::steady_clock::now();
    parallelFor(count, options.threads, [&](std::size_t k) {
        job(k);
        std::size_t d = ++done;
        if (options.progress && std::this_thread::get_id() == caller) {
            auto now = std::chrono::steady_clock::now();
            if (now - last > std::chrono::milliseconds(100)) {
                last = now;
                options.progress(stage, static_cast<double>(d) / count);
            }
        }
    });
    if (options.progress)
        options.progress(stage, 1);
}

// The opaque triangles as one ray scene; a two-sided surface's two sides share one triangle,
// told apart by the side a ray meets.
struct RayTargets {
    std::vector<Triangle> triangles;
    std::vector<std::pair<int, int>> sides; // input triangle seen from the front, from the back
};

RayTargets rayTargets(const ImportedScene& scene) {
    RayTargets out;
    std::map<std::array<float, 9>, int> byCorners;
    for (std::size_t t = 0; t < scene.triangles.size(); ++t) {
        const MeshTriangle& tri = scene.triangles[t];
        const int material = tri.material;
        if (material >= 0 && material < static_cast<int>(scene.materials.size()) &&
            scene.materials[material].opacity < 0.5f)
            continue; // glass lets light through
        const Vec3 normal = frontNormal(tri);
        if (length(normal) == 0)
            continue;
        std::array<Vec3, 3> corners{tri.p[0], tri.p[1], tri.p[2]};
        std::sort(corners.begin(), corners.end(), [](Vec3 a, Vec3 b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        });
        std::array<float, 9> key;
        for (int k = 0; k < 3; ++k) {
            key[3 * k] = corners[k].x;
            key[3 * k + 1] = corners[k].y;
            key[3 * k + 2] = corners[k].z;
        }
        auto it = byCorners.find(key);
        if (it != byCorners.end()) {
            auto& sides = out.sides[it->second];
            if (sides.second < 0 && dot(normal, frontNormal(scene.triangles[sides.first])) < 0) {
                sides.second = static_cast<int>(t);
                continue;
            }
        }
        byCorners[key] = static_cast<int>(out.sides.size());
        out.triangles.push_back({tri.p[0], tri.p[1], tri.p[2], {}, {}, {}, static_cast<int>(t)});
        out.sides.push_back({static_cast<int>(t), -1});
    }
    return out;
}

Vec3 pointAt(const MeshTriangle& t, float b1, float b2) {
    return t.p[0] + (t.p[1] - t.p[0]) * b1 + (t.p[2] - t.p[0]) * b2;
}

float smoothstep(float e0, float e1, float x) {
    if (e1 <= e0)
        return x >= e0 ? 1.0f : 0.0f;
    float u = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}

struct Baker {
    Baker(const ImportedScene& s, const MeshCharts& c, const MeshLightOptions& o)
        : scene(s), charts(c), options(o) {}
    const ImportedScene& scene;
    const MeshCharts& charts;
    const MeshLightOptions& options;
    LumelSamples samples;
    RayTargets targets;
    std::unique_ptr<RayScene> rays;
    float offset = 0; // sample points sit this far in front of their surface
    Vec3 toSun;

    // Per sample.
    std::vector<std::array<Vec3, subSamples>> points;
    std::vector<Vec3> normal, shading, albedo, emissive;
    std::vector<int> chartOf;

    const MeshMaterial* material(int triangle) const {
        int m = scene.triangles[triangle].material;
        static const MeshMaterial plain;
        return m >= 0 && m < static_cast<int>(scene.materials.size()) ? &scene.materials[m]
                                                                      : &plain;
    }

    void prepare(std::size_t i) {
        const LumelSample& s = samples.samples[i];
        const MeshTriangle& tri = scene.triangles[s.triangle];
        const Vec3 n = normalize(frontNormal(tri));
        normal[i] = n;
        const float b0 = 1 - s.b1 - s.b2;
        Vec3 smooth = normalize(tri.n[0] * b0 + tri.n[1] * s.b1 + tri.n[2] * s.b2);
        shading[i] = dot(smooth, n) > 0.2f ? smooth : n;
        const MeshMaterial* m = material(s.triangle);
        albedo[i] = m->albedo;
        emissive[i] = m->emissive;
        chartOf[i] = charts.chart[s.triangle];
        // The lumel's square in the triangle's barycentric weights, kept on the triangle.
        Vec2 f[3];
        for (int k = 0; k < 3; ++k)
            f[k] = {charts.uv[s.triangle][k].s * charts.width,
                    charts.uv[s.triangle][k].t * charts.height};
        float a = f[1].s - f[0].s, b = f[2].s - f[0].s, c = f[1].t - f[0].t, d = f[2].t - f[0].t;
        float det = a * d - b * c;
        constexpr float corner[subSamples][2] = {
            {-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
        for (int k = 0; k < subSamples; ++k) {
            float b1 = s.b1, b2 = s.b2;
            if (std::fabs(det) > 1e-12f) {
                float du = corner[k][0], dv = corner[k][1];
                b1 += (d * du - b * dv) / det;
                b2 += (-c * du + a * dv) / det;
                b1 = std::max(b1, 0.0f);
                b2 = std::max(b2, 0.0f);
                if (b1 + b2 > 1) {
                    float sum = b1 + b2;
                    b1 /= sum;
                    b2 /= sum;
                }
                b1 = b1 * 0.98f + 0.02f / 3;
                b2 = b2 * 0.98f + 0.02f / 3;
            }
            points[i][k] = pointAt(tri, b1, b2) + n * offset;
        }
    }

    // Light straight from the sun and the file's lights.
    Vec3 direct(std::size_t i) const {
        Vec3 sum{};
        auto distant = [&](Vec3 toLight, Vec3 color) {
            float lambert = dot(shading[i], toLight);
            if (lambert <= 0 || dot(normal[i], toLight) <= 0)
                return;
            int seen = 0;
            for (const Vec3& p : points[i])
                seen += !rays->occluded(p, toLight, 0, std::numeric_limits<float>::infinity());
            sum = sum + color * (lambert * seen / subSamples);
        };
        distant(toSun, sunColor * sunStrength);
        if (!options.fileLights)
            return sum;
        for (const MeshLight& light : scene.lights) {
            if (light.kind == MeshLightKind::directional) {
                distant(normalize(-light.direction), light.color);
                continue;
            }
            const Vec3 origin = points[i][0];
            Vec3 toLight = light.position - origin;
            float distance = length(toLight);
            if (distance <= 0)
                continue;
            toLight = toLight * (1 / distance);
            float lambert = dot(shading[i], toLight);
            if (lambert <= 0 || dot(normal[i], toLight) <= 0)
                continue;
            float metres = distance * scene.metresPerUnit;
            float falloff =
                light.constant + light.linear * metres + light.quadratic * metres * metres;
            float strength = lambert / (falloff > 1e-6f ? falloff : 1.0f);
            if (light.kind == MeshLightKind::spot)
                strength *= smoothstep(std::cos(light.outerCone), std::cos(light.innerCone),
                                       dot(-toLight, normalize(light.direction)));
            Vec3 c = light.color * strength;
            if (std::max({c.x, c.y, c.z}) < 1e-5f)
                continue;
            if (!rays->occluded(origin, toLight, 0, distance))
                sum = sum + c;
        }
        return sum;
    }

    // The sample a ray's hit lands on, -1 for the back of a one-sided surface.
    int hitSample(Vec3 origin, Vec3 direction, const RayHit& hit) const {
        const auto [front, back] = targets.sides[hit.triangle];
        const int t = dot(direction, frontNormal(scene.triangles[front])) < 0 ? front : back;
        if (t < 0)
            return -1;
        const MeshTriangle& tri = scene.triangles[t];
        Vec3 p = origin + direction * hit.distance;
        Vec3 v0 = tri.p[1] - tri.p[0], v1 = tri.p[2] - tri.p[0], v2 = p - tri.p[0];
        float d00 = dot(v0, v0), d01 = dot(v0, v1), d11 = dot(v1, v1);
        float d20 = dot(v2, v0), d21 = dot(v2, v1);
        float denom = d00 * d11 - d01 * d01;
        float b1 = 0, b2 = 0;
        if (denom > 0) {
            b1 = std::clamp((d11 * d20 - d01 * d21) / denom, 0.0f, 1.0f);
            b2 = std::clamp((d00 * d21 - d01 * d20) / denom, 0.0f, 1.0f - b1);
        }
        const auto& uv = charts.uv[t];
        float u = (uv[0].s + (uv[1].s - uv[0].s) * b1 + (uv[2].s - uv[0].s) * b2) * charts.width;
        float v = (uv[0].t + (uv[1].t - uv[0].t) * b1 + (uv[2].t - uv[0].t) * b2) * charts.height;
        const int x = std::clamp(static_cast<int>(u), 0, charts.width - 1);
        const int y = std::clamp(static_cast<int>(v), 0, charts.height - 1);
        const int chart = charts.chart[t];
        for (int r = 0; r <= 1; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= charts.width || ny >= charts.height)
                        continue;
                    int j = samples.sampleOf[static_cast<std::size_t>(ny) * charts.width + nx];
                    if (j >= 0 && chartOf[j] == chart)
                        return j;
                }
        return -1;
    }
};

} // namespace

RgbImage bakeMeshLightmap(const ImportedScene& scene, const MeshCharts& charts,
                          const MeshLightOptions& options) {
    Baker baker(scene, charts, options);
    const int threads = options.threads;
    baker.samples = sampleLumels(charts, threads);
    const std::size_t count = baker.samples.samples.size();

    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const MeshTriangle& t : scene.triangles)
        for (const Vec3& p : t.p) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    baker.offset = std::max(0.02f * charts.lumelSize, 1e-5f * length(hi - lo));
    const float azimuth = options.sunAzimuth * pi / 180,
                elevation = options.sunElevation * pi / 180;
    baker.toSun = {std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                   std::cos(elevation) * std::sin(azimuth)};
    baker.targets = rayTargets(scene);
    baker.rays = std::make_unique<RayScene>(baker.targets.triangles, threads);

    baker.points.resize(count);
    baker.normal.resize(count);
    baker.shading.resize(count);
    baker.albedo.resize(count);
    baker.emissive.resize(count);
    baker.chartOf.resize(count);
    constexpr std::size_t block = 256;
    const std::size_t blocks = (count + block - 1) / block;
    auto eachSample = [&](const std::function<void(std::size_t)>& job) {
        return [&, job](std::size_t b) {
            for (std::size_t i = b * block; i < std::min(count, (b + 1) * block); ++i)
                job(i);
        };
    };
    runStage(options, "lumels", blocks, eachSample([&](std::size_t i) { baker.prepare(i); }));

    std::vector<Vec3> direct(count);
    runStage(options, "sun", blocks,
             eachSample([&](std::size_t i) { direct[i] = baker.direct(i); }));

    // Hemisphere rays: what the sky and emissive surfaces give at once, and the samples hit,
    // whose light is thrown on in each bounce.
    const int n = std::max(options.skyRays, 1);
    const bool bouncing = options.bounces > 0;
    std::vector<Vec3> gathered(count);
    std::vector<std::int32_t> hits(bouncing ? count * n : 0, -1);
    runStage(options, "sky", blocks, eachSample([&](std::size_t i) {
                 const std::uint32_t seed =
                     mix(static_cast<std::uint32_t>(baker.samples.samples[i].lumel) * 0x9e3779b1U);
                 const float r1 = unitFloat(mix(seed)), r2 = unitFloat(mix(seed ^ 0x9e3779b9U));
                 const Vec3 nrm = baker.normal[i];
                 const Frame frame = frameAround(nrm);
                 Vec3 sum{};
                 for (int k = 0; k < n; ++k) {
                     const Vec3 dir = hemisphereDirection(k, n, r1, r2, frame.s, frame.t, nrm);
                     const Vec3 origin = baker.points[i][k % subSamples];
                     RayHit hit = baker.rays->nearest(origin, dir, 0);
                     if (hit.triangle < 0) {
                         sum = sum + skyRadiance(dir);
                         continue;
                     }
                     int j = baker.hitSample(origin, dir, hit);
                     if (j < 0)
                         continue;
                     sum = sum + baker.emissive[j];
                     if (bouncing)
                         hits[i * n + k] = j;
                 }
                 gathered[i] = sum * (1.0f / n);
             }));

    std::vector<Vec3> light(count);
    auto settle = [&](const std::vector<Vec3>& indirect) {
        std::vector<Vec3> smooth =
            filterWithinCharts(indirect, baker.samples, baker.chartOf, baker.normal, charts.width,
                               charts.height, threads);
        for (std::size_t i = 0; i < count; ++i)
            light[i] = direct[i] + smooth[i];
    };
    settle(gathered);
    for (int bounce = 0; bounce < options.bounces; ++bounce) {
        std::vector<Vec3> indirect(count);
        const std::string pass =
            "bounce " + std::to_string(bounce + 1) + " of " + std::to_string(options.bounces);
        runStage(options, pass.c_str(), blocks, eachSample([&](std::size_t i) {
                     Vec3 sum{};
                     for (int k = 0; k < n; ++k) {
                         int j = hits[i * n + k];
                         if (j >= 0)
                             sum = sum + mul(baker.albedo[j], light[j]);
                     }
                     indirect[i] = gathered[i] + sum * (1.0f / n);
                 }));
        settle(indirect);
    }

    // Exposure from the lit surfaces, emitters left out.
    std::vector<float> brightness;
    brightness.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (std::max({baker.emissive[i].x, baker.emissive[i].y, baker.emissive[i].z}) <= 0)
            brightness.push_back(std::max({light[i].x, light[i].y, light[i].z}));
    float exposure = 1;
    if (!brightness.empty()) {
        auto at = brightness.begin() +
                  static_cast<std::ptrdiff_t>(exposurePercentile * (brightness.size() - 1));
        std::nth_element(brightness.begin(), at, brightness.end());
        if (*at > exposureTarget)
            exposure = exposureTarget / *at;
    }

    if (options.progress)
        options.progress("dilation", 0);
    LightmapTexels texels;
    texels.width = charts.width;
    texels.height = charts.height;
    texels.light.assign(static_cast<std::size_t>(charts.width) * charts.height, Vec3{});
    texels.state.assign(texels.light.size(), lumelEmpty);
    for (std::size_t i = 0; i < count; ++i) {
        const int lumel = baker.samples.samples[i].lumel;
        texels.light[lumel] = (light[i] + baker.emissive[i]) * exposure;
        texels.state[lumel] = lumelBaked;
    }
    AtlasLayout atlas;
    atlas.width = charts.width;
    atlas.height = charts.height;
    atlas.lumelSize = charts.lumelSize;
    atlas.charts = charts.rects;
    dilateCharts(texels, atlas, threads);
    fillUnused(texels, threads);
    RgbImage image;
    image.width = charts.width;
    image.height = charts.height;
    image.rgb = encodeLightmap(texels, threads);
    if (options.progress)
        options.progress("dilation", 1);
    return image;
}
