#include "tools/bake/light/lightmap_bake.h"

#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/core/unwritten.h"
#include "tools/bake/image/noise.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/light/exposure.h"
#include "tools/bake/light/hemisphere.h"
#include "tools/bake/light/indirect_filter.h"
#include "tools/bake/light/mesh_samples.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/light/ray_targets.h"
#include "tools/bake/light/sample_rescue.h"
#include "tools/bake/light/seam_stitch.h"
#include "tools/bake/model/light_grid.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <type_traits>

namespace {

// Lumels are sampled at four points of their square, for shadow edges and sky rays alike.
constexpr int subSamples = 4;
// Lumels are lit in blocks of this many, a block's rays traced as one bundle.
constexpr std::size_t block = 256;
// Lumels, how far a sample's probes look for the backs of surfaces around it.
constexpr float rescueReach = 2;

// Bytes that the bake's threads take from until none are left.
class MemoryBudget {
  public:
    explicit MemoryBudget(std::size_t bytes) : left_(bytes) {}
    bool take(std::size_t bytes) {
        std::size_t left = left_.load();
        while (left >= bytes)
            if (left_.compare_exchange_weak(left, left - bytes))
                return true;
        return false;
    }

  private:
    std::atomic<std::size_t> left_;
};

// Runs job(k) for k in [0, count) on the bake's threads, telling the progress on the calling
// thread every tenth of a second.
void runStage(const BakeContext& context, const char* stage, std::size_t count,
              const std::function<void(std::size_t)>& job) {
    context.progress(stage, 0);
    std::atomic<std::size_t> done{0};
    const auto caller = std::this_thread::get_id();
    auto last = std::chrono::steady_clock::now();
    parallelFor(count, context, [&](std::size_t k) {
        job(k);
        std::size_t d = ++done;
        if (context.onProgress && std::this_thread::get_id() == caller) {
            auto now = std::chrono::steady_clock::now();
            if (now - last > std::chrono::milliseconds(100)) {
                last = now;
                context.progress(stage, static_cast<double>(d) / count);
            }
        }
    });
    context.progress(stage, 1);
}

Vec3 pointAt(const MeshTriangle& t, float b1, float b2) {
    return t.p[0] + (t.p[1] - t.p[0]) * b1 + (t.p[2] - t.p[0]) * b2;
}

// Per chart, the point and spot lights whose range reaches a sample of it, in model order.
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
            std::erase_if(lamps[c], [&](int k) {
                return model.lights[k].kind == MeshLightKind::directional;
            });
        }
    });
    return lamps;
}

// The lumels being lit, all of them or a band's: their samples and what is kept of each.
struct Lumels {
    std::span<const LumelSample> samples;
    std::span<const Vec3> normal;   // unit, of the sample's triangle
    std::span<const Vec3> position; // the sample's point, pulled in (pulledIn); with the rescue
    const SampleRescue* rescue = nullptr;
};

struct Baker {
    Baker(const Model& s, const MeshCharts& c, const LightOptions& o)
        : scene(s), charts(c), options(o) {}
    const Model& scene;
    const MeshCharts& charts;
    const LightOptions& options;
    LumelSamples samples; // every lumel's, unless lit a band at a time
    std::shared_ptr<const LightRays> rays;
    float offset = 0; // sample points sit this far in front of their surface
    Vec3 toSun;
    std::vector<std::vector<int>> lamps; // per chart: the point and spot lights that reach it
    // Sky rays ask for the nearest surface: for bounces, the filter's reach or glowing
    // surfaces; otherwise only whether something is in the way.
    bool nearestHits = true;

    const MeshMaterial* material(int triangle) const {
        int m = scene.triangles[triangle].material;
        static const MeshMaterial plain;
        return m >= 0 && m < static_cast<int>(scene.materials.size()) ? &scene.materials[m]
                                                                      : &plain;
    }

    const MeshMaterial& materialOf(const Lumels& l, std::size_t i) const {
        return *material(l.samples[i].triangle);
    }

    Vec3 normalOf(const LumelSample& s) const {
        return normalize(frontNormal(scene.triangles[s.triangle]));
    }

    // A point of a triangle moved a little towards its middle, off the edges' neighbours.
    Vec3 pulledIn(const MeshTriangle& tri, float b1, float b2) const {
        const Vec3 p = pointAt(tri, b1, b2);
        const Vec3 towards = (tri.p[0] + tri.p[1] + tri.p[2]) * (1.0f / 3) - p;
        const float distance = length(towards);
        const float step = std::min(0.02f * distance, 0.05f * charts.lumelSize);
        return distance > 0 ? p + towards * (step / distance) : p;
    }

    // A lumel's four points on its triangle, a quarter of its square from its sample.
    std::array<Vec3, subSamples> corners(const Lumels& l, std::size_t i) const {
        std::array<Vec3, subSamples> out;
        const LumelSample& s = l.samples[i];
        const MeshTriangle& tri = scene.triangles[s.triangle];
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
            }
            out[k] = pulledIn(tri, b1, b2);
        }
        return out;
    }

    // A sample's shading normal, its centre and its points in front of the surface, as
    // rescued.
    struct Lumel {
        Vec3 shading, centre;
        std::array<Vec3, subSamples> points;
    };
    Lumel lumel(const Lumels& l, std::size_t i) const {
        Lumel out;
        const LumelSample& s = l.samples[i];
        const MeshTriangle& tri = scene.triangles[s.triangle];
        const Vec3 n = l.normal[i];
        const float b0 = 1 - s.b1 - s.b2;
        Vec3 smooth = normalize(tri.n[0] * b0 + tri.n[1] * s.b1 + tri.n[2] * s.b2);
        out.shading = dot(smooth, n) > 0.2f ? smooth : n;
        out.points = corners(l, i);
        const SampleRescue* rescue = l.rescue;
        const Vec3 up = n * (offset + (rescue ? rescue->lift[i] : 0));
        const Vec3 centre = l.position.empty() ? pulledIn(tri, s.b1, s.b2) : l.position[i];
        out.centre = centre + up;
        for (int k = 0; k < subSamples; ++k)
            out.points[k] = (rescue && rescue->state[i] & (1 << k) ? centre : out.points[k]) + up;
        return out;
    }
    std::vector<Lumel> lumelsOf(const Lumels& l, std::size_t first, std::size_t end) const {
        std::vector<Lumel> out(end - first);
        for (std::size_t i = first; i < end; ++i)
            out[i - first] = lumel(l, i);
        return out;
    }

    // Light straight from the sun and the model's own lights on the samples [first, end)
    // (lumels: theirs), each distant light's rays and the lamps' traced as a bundle. Returns
    // the rays traced.
    long long direct(const Lumels& lit, std::size_t first, std::size_t end,
                     std::span<const Lumel> lumels, std::span<Vec3> out) const {
        long long traced = 0;
        // A distant light: rays from the four points of each sample facing it.
        RayBundle bundle;
        bundle.reserve((end - first) * subSamples);
        auto distant = [&](Vec3 toLight, Vec3 color) {
            bundle.clear();
            std::vector<float> lambert(end - first, 0);
            for (std::size_t i = first; i < end; ++i) {
                float l = dot(lumels[i - first].shading, toLight);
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
                int seen = 0;
                for (int k = 0; k < subSamples; ++k)
                    seen += !bundle.blocked(ray++);
                out[i] = out[i] + color * (lambert[i - first] * seen / subSamples);
            }
        };
        if (options.sun)
            distant(toSun, sunColor * sunStrength);
        if (!options.fileLights)
            return traced;
        for (const MeshLight& light : scene.lights)
            if (light.kind == MeshLightKind::directional)
                distant(normalize(-light.direction), light.color);
        // The lamps: a shadow ray from each sample's centre to each lamp reaching its chart,
        // all in one bundle.
        bundle.clear();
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
                float strength = lambert * falloffAt(light.falloff, distance * scene.metresPerUnit);
                if (light.kind == MeshLightKind::spot)
                    strength *= smoothstep(std::cos(light.outerCone), std::cos(light.innerCone),
                                           dot(-toLight, normalize(light.direction)));
                const Vec3 c = light.color * strength;
                if (std::max({c.x, c.y, c.z}) < 1e-5f)
                    continue;
                bundle.add(origin, toLight, 0, distance);
                brings.push_back(c);
            }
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

    // The sample a ray's hit lands on and the material there; sample -1 for the back of a
    // one-sided surface.
    struct Landing {
        int sample = -1;
        const MeshMaterial* material = nullptr;
    };
    Landing hitSample(Vec3 origin, Vec3 direction, const RayHit& hit) const {
        const auto [front, back] = rays->targets.sides[hit.triangle];
        const int t = dot(direction, frontNormal(scene.triangles[front])) < 0 ? front : back;
        if (t < 0)
            return {};
        const auto [b1, b2] = cornerWeights(scene.triangles[t], origin + direction * hit.distance);
        const auto& uv = charts.uv[t];
        float u = (uv[0].s + (uv[1].s - uv[0].s) * b1 + (uv[2].s - uv[0].s) * b2) * charts.width;
        float v = (uv[0].t + (uv[1].t - uv[0].t) * b1 + (uv[2].t - uv[0].t) * b2) * charts.height;
        const int x = std::clamp(static_cast<int>(u), 0, charts.width - 1);
        const int y = std::clamp(static_cast<int>(v), 0, charts.height - 1);
        // A chart's padded rectangle holds its own samples only.
        const ChartRect& rect = charts.rects[charts.chart[t]];
        for (int r = 0; r <= 1; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < rect.x || ny < rect.y || nx >= rect.x + rect.w ||
                        ny >= rect.y + rect.h)
                        continue;
                    int j = samples.sampleOf[static_cast<std::size_t>(ny) * charts.width + nx];
                    if (j >= 0)
                        return {j, material(t)};
                }
        return {};
    }

    // Sky rays, in rounds each turned by a seed of their own: n per lumel in the first and,
    // when asked, half as many again in the second for a lumel whose first mostly met
    // surfaces (lit by bounces and through openings, the noisiest).
    int skyRays() const { return std::max(options.skyRays, 1); }
    int skyRounds() const { return options.moreRaysWhereBlocked ? 2 : 1; }
    // raysOf: a lumel's rays over all rounds.
    int roundRays(std::uint32_t raysOf, int round) const {
        return round == 0 ? skyRays() : static_cast<int>(raysOf) - skyRays();
    }

    // One round of the rays of lumels [first, end) (lumels: theirs) from their points, a
    // lumel's side by side, as one bundle.
    RayBundle traceSky(const Lumels& l, std::size_t first, std::size_t end,
                       std::span<const Lumel> lumels, int round,
                       std::span<const std::uint32_t> raysOf) const {
        RayBundle bundle;
        bundle.reserve((end - first) *
                       static_cast<std::size_t>(round == 0 ? skyRays() : skyRays() / 2));
        for (std::size_t i = first; i < end; ++i) {
            const int n = roundRays(raysOf[i], round);
            if (n == 0)
                continue;
            const HemisphereTurn turn = hemisphereTurn(lumelSeed(l.samples[i].lumel, round));
            const Vec3 normal = l.normal[i];
            const Frame frame = frameAround(normal);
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

    // The samples a block's sky rays met, by round in ray order, and where each lumel's end.
    struct Landed {
        std::array<std::vector<std::int32_t>, 2> samples;
        std::array<std::vector<std::uint32_t>, 2> end;
    };
    // What the sky and glowing surfaces give lumels [first, end) (lumels: theirs) (gathered),
    // their rays (raysOf), the harmonic mean distance of what their rays met (reach: how far
    // their light stays alike) and, when given, the samples their rays met. Returns the rays
    // traced.
    long long sky(const Lumels& l, std::size_t first, std::size_t end,
                  std::span<const Lumel> lumels, std::span<Vec3> gathered,
                  std::span<std::uint32_t> raysOf, std::span<float> reach, Landed* landed) const {
        const int n = skyRays();
        std::vector<Vec3> sum(end - first);
        std::vector<int> met(end - first, 0);
        std::vector<float> nearness(end - first, 0); // the sum of 1 / distance
        long long traced = 0;
        for (int round = 0; round < skyRounds(); ++round) {
            for (std::size_t i = first; i < end; ++i)
                raysOf[i] = round == 0 ? n : 2 * met[i - first] > n ? raysOf[i] + n / 2 : raysOf[i];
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
                    sum[i - first] = sum[i - first] + options.blockedSky;
                    if (!nearestHits)
                        continue;
                    const RayHit hit = bundle.hit(ray);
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
            reach[i] = nearness[i - first] > 0 ? raysOf[i] / nearness[i - first]
                                               : std::numeric_limits<float>::infinity();
        }
        return traced;
    }
};

// The light stages' figures, each timed and its rays counted, for --bench.
class Stages {
  public:
    explicit Stages(const BakeContext& context) : context_(context) {}
    // A step without rays of its own.
    void timed(const char* name, const std::function<void()>& step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        figures.stages.push_back({name, 0, secondsSince(start)});
    }
    // job(k, traced) for k in [0, count) on the bake's threads, adding the rays it traced.
    void traced(const std::string& name, std::size_t count,
                const std::function<void(std::size_t, std::atomic<long long>&)>& job) {
        std::atomic<long long> rays{0};
        const auto start = std::chrono::steady_clock::now();
        runStage(context_, name.c_str(), count, [&](std::size_t k) { job(k, rays); });
        figures.stages.push_back({name, rays, secondsSince(start)});
        figures.rays += rays;
    }
    LightFigures figures;

  private:
    const BakeContext& context_;
};

// The lightmap's texels, every one empty; written by all threads.
LightmapTexels emptyTexels(const MeshCharts& charts, const BakeContext& context) {
    LightmapTexels texels;
    texels.width = charts.width;
    texels.height = charts.height;
    texels.light.resize(static_cast<std::size_t>(charts.width) * charts.height);
    texels.state.resize(texels.light.size());
    parallelFor(static_cast<std::size_t>(charts.height), context, [&](std::size_t y) {
        const std::size_t row = y * charts.width;
        std::fill_n(texels.light.begin() + row, charts.width, Vec3{});
        std::fill_n(texels.state.begin() + row, charts.width, lumelEmpty);
    });
    return texels;
}

// Without bounces, the filter, glow or the rescue, and at a set exposure, a lumel's light is
// its own: the lumels are lit a band of a chart's rows at a time, straight into the texels,
// and nothing is kept of them.
LightmapTexels lightByBands(const Baker& baker, Stages& stages, const BakeContext& context) {
    const MeshCharts& charts = baker.charts;
    LightmapTexels texels = emptyTexels(charts, context);
    const std::vector<std::vector<int>> members = chartMembers(charts);
    const std::vector<ChartBand> bands = chartBands(charts);
    stages.traced("lumels", bands.size(), [&](std::size_t b, std::atomic<long long>& traced) {
        const std::vector<LumelSample> samples = sampleBand(charts, members, bands[b]);
        std::vector<Vec3> normal(samples.size()), direct(samples.size()), gathered(samples.size());
        std::vector<std::uint32_t> raysOf(samples.size());
        std::vector<float> reach(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            normal[i] = baker.normalOf(samples[i]);
        const Lumels band{samples, normal, {}, nullptr};
        for (std::size_t first = 0; first < samples.size(); first += block) {
            const std::size_t end = std::min(samples.size(), first + block);
            const auto lumels = baker.lumelsOf(band, first, end);
            traced += baker.direct(band, first, end, lumels, direct);
            traced += baker.sky(band, first, end, lumels, gathered, raysOf, reach, nullptr);
        }
        for (std::size_t i = 0; i < samples.size(); ++i) {
            texels.light[samples[i].lumel] = (direct[i] + gathered[i]) * baker.options.exposure;
            texels.state[samples[i].lumel] = lumelBaked;
        }
    });
    return texels;
}

// Every lumel's samples kept at once, for the stages that read other lumels' light: the
// bounces, the filter, the rescue's fills and a measured exposure.
LightmapTexels lightAtOnce(Baker& baker, Stages& stages, const BakeContext& context) {
    const Model& scene = baker.scene;
    const MeshCharts& charts = baker.charts;
    const LightOptions& options = baker.options;
    stages.timed("samples", [&] { baker.samples = sampleLumels(charts, context); });
    const std::size_t count = baker.samples.samples.size();
    const std::size_t blocks = (count + block - 1) / block;
    auto blockEnd = [&](std::size_t b) { return std::min(count, (b + 1) * block); };
    auto eachSample = [&](const std::function<void(std::size_t)>& job) {
        return [&, job](std::size_t b) {
            for (std::size_t i = b * block; i < blockEnd(b); ++i)
                job(i);
        };
    };
    auto eachBlock = [&](const std::function<long long(std::size_t, std::size_t)>& job) {
        return [&, job](std::size_t b, std::atomic<long long>& traced) {
            traced += job(b * block, blockEnd(b));
        };
    };

    // Per sample: kept for the filter and the rays; the rest is made again where needed.
    std::vector<Vec3> normal(count), position; // position: with the filter or the rescue
    SampleRescue rescue;
    Lumels all{baker.samples.samples, normal, {}, nullptr};
    stages.traced("lumels", blocks, eachBlock([&](std::size_t first, std::size_t end) {
                      for (std::size_t i = first; i < end; ++i)
                          normal[i] = baker.normalOf(baker.samples.samples[i]);
                      return 0;
                  }));
    // The filter's grid also fills the buried samples.
    std::unique_ptr<IndirectFilter> filter;
    if (options.filter || options.rescue)
        stages.timed("filter grid", [&] {
            position.resize(count);
            parallelFor(blocks, context, eachSample([&](std::size_t i) {
                            const LumelSample& s = baker.samples.samples[i];
                            position[i] = baker.pulledIn(scene.triangles[s.triangle], s.b1, s.b2);
                        }));
            filter =
                std::make_unique<IndirectFilter>(position, normal, baker.samples, charts, context);
        });
    // The buried samples' light comes from the free ones around them.
    std::vector<bool> buried;
    if (options.rescue) {
        rescue.lift.resize(count);
        rescue.state.resize(count);
        const RescueScene rescuing{scene,
                                   baker.rays->scene,
                                   baker.rays->targets,
                                   position,
                                   normal,
                                   baker.offset,
                                   rescueReach * charts.lumelSize,
                                   [&](std::size_t i) { return baker.corners(all, i); }};
        stages.traced("rescue", blocks, eachBlock([&](std::size_t first, std::size_t end) {
                          return rescueSamples(rescuing, first, end, rescue);
                      }));
        buried.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            buried[i] = rescue.state[i] & sampleBuried;
        all.position = position;
        all.rescue = &rescue;
    }

    Unwritten<Vec3> direct(count);
    stages.traced("sun", blocks, eachBlock([&](std::size_t first, std::size_t end) {
                      std::fill(direct.begin() + first, direct.begin() + end, Vec3{});
                      return baker.direct(all, first, end, baker.lumelsOf(all, first, end), direct);
                  }));

    // Hemisphere rays: what the sky and emissive surfaces give at once, and the samples hit,
    // whose light is thrown on in each bounce. Each block keeps the samples its rays hit, in
    // ray order, while the budget for them lasts.
    const bool bouncing = options.bounces > 0;
    std::vector<Vec3> gathered(count);
    std::vector<std::vector<std::int32_t>> hits(bouncing ? blocks : 0);
    Unwritten<std::uint32_t> hitsEnd(bouncing ? count : 0); // past a sample's in its block's
    std::vector<std::uint8_t> hitsKept(bouncing ? blocks : 0);
    MemoryBudget hitBudget(options.hitListBytes);
    Unwritten<std::uint32_t> raysOf(count);
    std::vector<float> reach(count);
    stages.traced("sky", blocks, eachBlock([&](std::size_t first, std::size_t end) {
                      Baker::Landed landed;
                      const long long traced =
                          baker.sky(all, first, end, baker.lumelsOf(all, first, end), gathered,
                                    raysOf, reach, bouncing ? &landed : nullptr);
                      const std::size_t b = first / block;
                      const std::size_t kept = landed.samples[0].size() + landed.samples[1].size();
                      if (!bouncing || !hitBudget.take(kept * sizeof(std::int32_t)))
                          return traced;
                      hitsKept[b] = 1;
                      hits[b].reserve(kept);
                      for (std::size_t i = first; i < end; ++i) {
                          for (int round = 0; round < baker.skyRounds(); ++round) {
                              const auto& from = landed.samples[round];
                              const auto& ends = landed.end[round];
                              hits[b].insert(hits[b].end(),
                                             from.begin() + (i > first ? ends[i - first - 1] : 0),
                                             from.begin() + ends[i - first]);
                          }
                          hitsEnd[i] = static_cast<std::uint32_t>(hits[b].size());
                      }
                      return traced;
                  }));
    if (const auto again = std::count(hitsKept.begin(), hitsKept.end(), 0); again > 0)
        context.note("bounces trace the sky rays of " +
                     std::to_string(100 * again / static_cast<long long>(blocks)) +
                     "% of the lumels again: their hits would pass " +
                     std::to_string(options.hitListBytes >> 20) + " MB");

    // Two buffers take turns: a bounce's reflected light in `spare` makes the indirect light
    // in `light`, added to the direct. Only the last is filtered (into `spare`): a bounce
    // averages the light of its hits, noise and all.
    std::vector<Vec3> light(count), spare(count);
    auto settle = [&](const std::vector<Vec3>& indirect, bool last) {
        auto add = [&](const std::vector<Vec3>& in) {
            parallelFor(blocks, context,
                        eachSample([&](std::size_t i) { light[i] = direct[i] + in[i]; }));
            if (options.rescue)
                filter->fill(light, buried, context);
        };
        if (!last)
            return add(indirect);
        stages.timed("filter", [&] {
            if (options.filter)
                filter->apply(indirect, reach, spare, context);
            else
                spare = indirect;
            add(spare);
        });
    };
    settle(gathered, options.bounces <= 0);
    for (int bounce = 0; bounce < options.bounces; ++bounce) {
        std::vector<Vec3>& reflected = spare;
        parallelFor(blocks, context, eachSample([&](std::size_t i) {
                        reflected[i] = mul(baker.materialOf(all, i).albedo, light[i]);
                    }));
        const std::string pass =
            "bounce " + std::to_string(bounce + 1) + " of " + std::to_string(options.bounces);
        stages.traced(
            pass, blocks, eachBlock([&](std::size_t first, std::size_t end) {
                long long traced = 0;
                std::vector<Vec3> sum(end - first);
                if (!hitsKept[first / block]) {
                    // Hits not kept: the same rays meet the same samples again, in the same order.
                    const auto lumels = baker.lumelsOf(all, first, end);
                    for (int round = 0; round < baker.skyRounds(); ++round) {
                        const RayBundle bundle =
                            baker.traceSky(all, first, end, lumels, round, raysOf);
                        traced += static_cast<long long>(bundle.size());
                        std::size_t ray = 0;
                        for (std::size_t i = first; i < end; ++i)
                            for (int k = 0; k < baker.roundRays(raysOf[i], round); ++k, ++ray) {
                                const RayHit hit = bundle.hit(ray);
                                if (hit.triangle < 0)
                                    continue;
                                const auto landing =
                                    baker.hitSample(bundle.origin(ray), bundle.direction(ray), hit);
                                if (landing.sample >= 0)
                                    sum[i - first] = sum[i - first] + reflected[landing.sample];
                            }
                    }
                } else {
                    const std::vector<std::int32_t>& kept = hits[first / block];
                    std::uint32_t hit = 0;
                    for (std::size_t i = first; i < end; ++i)
                        for (; hit < hitsEnd[i]; ++hit)
                            sum[i - first] = sum[i - first] + reflected[kept[hit]];
                }
                for (std::size_t i = first; i < end; ++i)
                    light[i] = gathered[i] + sum[i - first] * (1.0f / raysOf[i]);
                return traced;
            }));
        settle(light, bounce + 1 == options.bounces);
    }

    // Exposure from the lit surfaces, emitters left out.
    float exposure = options.exposure;
    if (exposure <= 0)
        stages.timed("exposure", [&] {
            Unwritten<float> brightness(count);
            parallelFor(blocks, context, eachSample([&](std::size_t i) {
                            const Vec3 e = baker.materialOf(all, i).emissive;
                            brightness[i] = std::max({e.x, e.y, e.z}) > 0
                                                ? -1.0f
                                                : std::max({light[i].x, light[i].y, light[i].z});
                        }));
            exposure = exposureFor(brightness, context);
        });
    // Only the light and where it goes are needed from here on: the lightmap's texels take
    // the memory of the rest.
    filter.reset();
    const auto release = [](auto&... arrays) {
        (std::remove_reference_t<decltype(arrays)>().swap(arrays), ...);
    };
    release(direct, gathered, spare, normal, position, hits, hitsEnd, raysOf, reach, rescue.lift,
            rescue.state, buried, baker.samples.sampleOf);
    baker.rays.reset();

    LightmapTexels texels = emptyTexels(charts, context);
    parallelFor(blocks, context, eachSample([&](std::size_t i) {
                    const int lumel = baker.samples.samples[i].lumel;
                    texels.light[lumel] = (light[i] + baker.materialOf(all, i).emissive) * exposure;
                    texels.state[lumel] = lumelBaked;
                }));
    return texels;
}

} // namespace

LightmapTexels bakeLightmap(const Model& scene, const MeshCharts& charts,
                            const LightOptions& options, const BakeContext& context,
                            LightFigures* figures, std::shared_ptr<const LightRays> rays) {
    const auto begin = std::chrono::steady_clock::now();
    Stages stages(context);
    Baker baker(scene, charts, options);
    baker.offset =
        std::max(0.02f * charts.lumelSize, 1e-5f * length(boundingBox(scene.triangles).size()));
    const float azimuth = options.sunAzimuth * pi / 180,
                elevation = options.sunElevation * pi / 180;
    baker.toSun = {std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                   std::cos(elevation) * std::sin(azimuth)};
    baker.nearestHits =
        options.bounces > 0 || options.filter ||
        std::any_of(scene.materials.begin(), scene.materials.end(), [](const MeshMaterial& m) {
            return std::max({m.emissive.x, m.emissive.y, m.emissive.z}) > 0;
        });
    baker.rays = std::move(rays);
    if (!baker.rays)
        stages.timed("ray scene",
                     [&] { baker.rays = std::make_shared<const LightRays>(scene, context); });
    if (options.fileLights)
        stages.timed("lamps",
                     [&] { baker.lamps = lampsOfCharts(scene, charts, baker.offset, context); });

    LightmapTexels texels = !baker.nearestHits && !options.rescue && options.exposure > 0
                                ? lightByBands(baker, stages, context)
                                : lightAtOnce(baker, stages, context);
    baker.rays.reset();

    context.progress("dilation", 0);
    stages.timed("dilation", [&] {
        dilateCharts(texels, charts.rects, context);
        stitchSeams(texels, scene.triangles, charts, context);
        fillUnused(texels, context);
    });
    context.progress("dilation", 1);
    stages.figures.seconds = secondsSince(begin);
    if (figures)
        *figures = std::move(stages.figures);
    return texels;
}
