/*
 * Bakes a charted model's light into one image, in stages that read the arrays earlier stages
 * filled. Lumels become samples with a normal and a pulled-in position, a rescue pass settles
 * where their rays start, and then direct light, one hemisphere gather and the bounces are
 * combined per sample. Threads work on blocks of 256 samples and write their own block's entries,
 * so the per-sample arrays need no locks. The bounces reuse the gather's rays, from a stored list
 * of hits or by tracing them again. Last, the light is scaled by the exposure, written to texels,
 * spread, stitched and encoded.
 */
#include "tools/bake/light/mesh_light.h"

#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/core/unwritten.h"
#include "tools/bake/image/noise.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/light/exposure.h"
#include "tools/bake/light/hemisphere.h"
#include "tools/bake/light/indirect_filter.h"
#include "tools/bake/light/lightmap_texels.h"
#include "tools/bake/light/mesh_samples.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/light/ray_targets.h"
#include "tools/bake/light/sample_rescue.h"
#include "tools/bake/light/seam_stitch.h"
#include "tools/bake/model/sky.h"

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
// Lumels, how far a sample's probes look for the backs of surfaces around it.
constexpr float rescueReach = 2;

// Bytes that the bake's threads take from until none are left.
class MemoryBudget {
  public:
    explicit MemoryBudget(std::size_t bytes) : left_(bytes) {}
    // Takes the bytes whole or not at all. A failed exchange loads the current value into `left`,
    // so the loop tests again against what the other threads have left. With 100 bytes remaining,
    // a request for 120 returns false and changes nothing, and a later one for 80 still succeeds.
    // Nothing is given back.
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
        // Only the calling thread gets past this test, so `last` needs no lock and `onProgress` is
        // not called from several threads at once. If that thread runs no job, nothing is told
        // between the 0 at the start and the 1 at the end.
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

// What the stages share. The scene, charts and options are held by reference and must outlive it.
// The fields are filled step by step, and a method may run only when those it reads are ready:
// `corners` needs just the samples, while `lumel` and `direct` also need the normals, positions
// and rescue results.
struct Baker {
    Baker(const Model& s, const MeshCharts& c, const MeshLightOptions& o)
        : scene(s), charts(c), options(o) {}
    const Model& scene;
    const MeshCharts& charts;
    const MeshLightOptions& options;
    LumelSamples samples;
    RayTargets targets;
    std::unique_ptr<RayScene> rays;
    float offset = 0; // sample points sit this far in front of their surface
    Vec3 toSun;

    // Per sample: kept for the filter and the rays; the rest is made again where needed.
    std::vector<Vec3> normal, position; // position: the sample's point, pulled in (pulledIn)
    SampleRescue rescue;

    // An index outside the material list, such as -1, gives one shared default material, so the
    // result is not null. That default is static, so the pointer stays valid after the call.
    const MeshMaterial* material(int triangle) const {
        int m = scene.triangles[triangle].material;
        static const MeshMaterial plain;
        return m >= 0 && m < static_cast<int>(scene.materials.size()) ? &scene.materials[m]
                                                                      : &plain;
    }

    const MeshMaterial& materialOf(std::size_t sample) const {
        return *material(samples.samples[sample].triangle);
    }

    // Writes only entry i, so threads may prepare different samples at once; `normal` must have
    // its full size before.
    void prepare(std::size_t i) {
        const LumelSample& s = samples.samples[i];
        normal[i] = normalize(frontNormal(scene.triangles[s.triangle]));
    }

    // A point of a triangle moved a little towards its middle, off the edges' neighbours.
    Vec3 pulledIn(const MeshTriangle& tri, float b1, float b2) const {
        const Vec3 p = pointAt(tri, b1, b2);
        const Vec3 towards = (tri.p[0] + tri.p[1] + tri.p[2]) * (1.0f / 3) - p;
        const float distance = length(towards);
        // The step is 2% of the way to the middle but at most 5% of a lumel. A point 1 lumel from
        // the middle moves 0.02 lumels; one 10 lumels away would move 0.2 and is held to 0.05.
        const float step = std::min(0.02f * distance, 0.05f * charts.lumelSize);
        // At the middle itself, or on a triangle shrunk to a point, the distance is 0 and the
        // division would give no usable number.
        return distance > 0 ? p + towards * (step / distance) : p;
    }

    // A lumel's four points on its triangle, a quarter of its square from its sample.
    std::array<Vec3, subSamples> corners(std::size_t i) const {
        std::array<Vec3, subSamples> out;
        const LumelSample& s = samples.samples[i];
        const MeshTriangle& tri = scene.triangles[s.triangle];
        // The lumel's square in the triangle's barycentric weights, kept on the triangle.
        Vec2 f[3];
        for (int k = 0; k < 3; ++k)
            f[k] = {charts.uv[s.triangle][k].s * charts.width,
                    charts.uv[s.triangle][k].t * charts.height};
        // The edges from corner 0 in lumels form a 2x2 matrix that takes barycentric weights to
        // lumel offsets. Its inverse turns a quarter-lumel offset into a change of weights. With
        // legs of 4 lumels along s and t, det is 16 and the offset (0.25, -0.25) changes b1 by
        // 0.0625 and b2 by -0.0625.
        float a = f[1].s - f[0].s, b = f[2].s - f[0].s, c = f[1].t - f[0].t, d = f[2].t - f[0].t;
        float det = a * d - b * c;
        constexpr float corner[subSamples][2] = {
            {-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
        for (int k = 0; k < subSamples; ++k) {
            float b1 = s.b1, b2 = s.b2;
            // A triangle with no area in the chart has no inverse, so its four points all stay at
            // the sample's own weights.
            if (std::fabs(det) > 1e-12f) {
                float du = corner[k][0], dv = corner[k][1];
                b1 += (d * du - b * dv) / det;
                b2 += (-c * du + a * dv) / det;
                b1 = std::max(b1, 0.0f);
                b2 = std::max(b2, 0.0f);
                // Weights past the edge opposite corner 0 are scaled back to a sum of 1: 0.9 and
                // 0.3 become 0.75 and 0.25. Negative weights were raised to 0 first, so the scaled
                // ones stay on the triangle.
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

    // A sample's shading normal and its points in front of the surface, as rescued.
    struct Lumel {
        Vec3 shading;
        std::array<Vec3, subSamples> points;
    };
    Lumel lumel(std::size_t i) const {
        Lumel out;
        const LumelSample& s = samples.samples[i];
        const MeshTriangle& tri = scene.triangles[s.triangle];
        const Vec3 n = normal[i];
        const float b0 = 1 - s.b1 - s.b2;
        Vec3 smooth = normalize(tri.n[0] * b0 + tri.n[1] * s.b1 + tri.n[2] * s.b2);
        // The interpolated normal is used only within about 78 degrees of the flat one. A larger
        // bend, or a smooth normal that came out as zero or not a number, fails the comparison and
        // the flat normal takes its place.
        out.shading = dot(smooth, n) > 0.2f ? smooth : n;
        out.points = corners(i);
        const Vec3 up = n * (offset + rescue.lift[i]);
        // Bit k of the rescue state gives up point k for the sample's own pulled-in position. The
        // points, replaced or not, are then raised along the flat normal by the common offset plus
        // the sample's own lift.
        for (int k = 0; k < subSamples; ++k)
            out.points[k] = (rescue.state[i] & (1 << k) ? position[i] : out.points[k]) + up;
        return out;
    }

    // Light straight from the sun and the file's lights on the samples [first, end), the sun's
    // rays traced as one bundle. Returns the rays traced.
    long long direct(std::size_t first, std::size_t end, std::span<Vec3> out) const {
        // Built once for the block, since each light below uses the same points and shading
        // normals.
        std::vector<Lumel> lumels(end - first);
        for (std::size_t i = first; i < end; ++i)
            lumels[i - first] = lumel(i);
        long long traced = 0;
        // A distant light: rays from the four points of each sample facing it.
        RayBundle bundle;
        bundle.reserve((end - first) * subSamples);
        auto distant = [&](Vec3 toLight, Vec3 color) {
            bundle.clear();
            std::vector<float> lambert(end - first, 0);
            for (std::size_t i = first; i < end; ++i) {
                float l = dot(lumels[i - first].shading, toLight);
                // Both normals must face the light. The shading normal alone could let light onto
                // a surface whose flat side is turned away. A skipped sample keeps a lambert of 0,
                // which the second loop reads as having no rays in the bundle.
                if (l <= 0 || dot(normal[i], toLight) <= 0)
                    continue;
                lambert[i - first] = l;
                for (const Vec3& p : lumels[i - first].points)
                    bundle.add(p, toLight, 0, std::numeric_limits<float>::infinity());
            }
            rays->occluded(bundle);
            traced += static_cast<long long>(bundle.size());
            // `ray` walks the bundle in the order it was filled, four rays for each sample that
            // was not skipped. Both loops must skip the same samples, or the results shift onto
            // the wrong ones.
            std::size_t ray = 0;
            for (std::size_t i = first; i < end; ++i) {
                if (lambert[i - first] <= 0)
                    continue;
                int seen = 0;
                for (int k = 0; k < subSamples; ++k)
                    seen += !bundle.blocked(ray++);
                // The share of open points gives soft shadow edges: a lambert of 0.8 with three of
                // four points seeing the light counts as 0.6. It adds to `out`, so the caller must
                // clear that first.
                out[i] = out[i] + color * (lambert[i - first] * seen / subSamples);
            }
        };
        distant(toSun, sunColor * sunStrength);
        if (!options.fileLights)
            return traced;
        for (const MeshLight& light : scene.lights) {
            if (light.kind == MeshLightKind::directional) {
                distant(normalize(-light.direction), light.color);
                continue;
            }
            for (std::size_t i = first; i < end; ++i) {
                // Point and spot lights get one ray, from the first of the four points, in place
                // of the four that a distant light gets.
                const Vec3 origin = lumels[i - first].points[0];
                Vec3 toLight = light.position - origin;
                float distance = length(toLight);
                // A point lying exactly at the light has no direction to it, and the division
                // below needs a distance above 0.
                if (distance <= 0)
                    continue;
                toLight = toLight * (1 / distance);
                float lambert = dot(lumels[i - first].shading, toLight);
                if (lambert <= 0 || dot(normal[i], toLight) <= 0)
                    continue;
                float strength = lambert * falloffAt(light.falloff, distance * scene.metresPerUnit);
                // Cosines shrink as angles grow, so the outer cone is the lower edge of the step:
                // the factor is 0 at or beyond the outer cone and 1 at or within the inner one.
                if (light.kind == MeshLightKind::spot)
                    strength *= smoothstep(std::cos(light.outerCone), std::cos(light.innerCone),
                                           dot(-toLight, normalize(light.direction)));
                Vec3 c = light.color * strength;
                // Light too faint in its strongest channel is dropped before the ray is traced,
                // which saves the ray and keeps it out of the count.
                if (std::max({c.x, c.y, c.z}) < 1e-5f)
                    continue;
                ++traced;
                // The ray ends at the light, so a surface behind the light casts no shadow here.
                if (!rays->occluded(origin, toLight, 0, distance))
                    out[i] = out[i] + c;
            }
        }
        return traced;
    }

    // The sample a ray's hit lands on and the material there; sample -1 for the back of a
    // one-sided surface.
    struct Landing {
        int sample = -1;
        const MeshMaterial* material = nullptr;
    };
    Landing hitSample(Vec3 origin, Vec3 direction, const RayHit& hit) const {
        const auto [front, back] = targets.sides[hit.triangle];
        // A ray triangle may stand for two scene triangles, one for each side. A direction against
        // the front's normal meets the front; otherwise the back is taken, and it is negative when
        // that side has no surface.
        const int t = dot(direction, frontNormal(scene.triangles[front])) < 0 ? front : back;
        if (t < 0)
            return {};
        const auto [b1, b2] = cornerWeights(scene.triangles[t], origin + direction * hit.distance);
        const auto& uv = charts.uv[t];
        float u = (uv[0].s + (uv[1].s - uv[0].s) * b1 + (uv[2].s - uv[0].s) * b2) * charts.width;
        float v = (uv[0].t + (uv[1].t - uv[0].t) * b1 + (uv[2].t - uv[0].t) * b2) * charts.height;
        // Rounding can put a hit on the chart's border just outside the image, so the lumel is
        // clamped before it serves as an index.
        const int x = std::clamp(static_cast<int>(u), 0, charts.width - 1);
        const int y = std::clamp(static_cast<int>(v), 0, charts.height - 1);
        // A chart's padded rectangle holds its own samples only.
        const ChartRect& rect = charts.rects[charts.chart[t]];
        // Tries the hit's own lumel first, then the 3x3 square around it, because a hit near a
        // chart's edge can fall in a lumel that got no sample. The first sample found in row order
        // is taken.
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
        // With no sample nearby the material stays null too, so callers must test `sample` before
        // they use `material`.
        return {};
    }
};

} // namespace

RgbImage bakeMeshLightmap(const Model& scene, const MeshCharts& charts,
                          const MeshLightOptions& options, const BakeContext& context,
                          LightFigures* figures) {
    const auto begin = std::chrono::steady_clock::now();
    LightFigures counted;
    // A step without rays of its own, timed for --bench.
    auto timed = [&](const char* name, const std::function<void()>& step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        counted.stages.push_back({name, 0, secondsSince(start)});
    };
    Baker baker(scene, charts, options);
    timed("samples", [&] { baker.samples = sampleLumels(charts, context); });
    const std::size_t count = baker.samples.samples.size();

    // The second term grows with the model, because float rounding does. With a box 1000 units
    // across and lumels of 0.1, the offset is 0.01 and not 0.002.
    baker.offset =
        std::max(0.02f * charts.lumelSize, 1e-5f * length(boundingBox(scene.triangles).size()));
    const float azimuth = options.sunAzimuth * pi / 180,
                elevation = options.sunElevation * pi / 180;
    // A unit vector with y up. An azimuth of 225 and an elevation of 45 degrees give about (-0.5,
    // 0.71, -0.5).
    baker.toSun = {std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                   std::cos(elevation) * std::sin(azimuth)};
    // The rays are built from `targets.triangles`, so a hit's triangle number is an index into
    // `targets.sides`, as `hitSample` uses it.
    timed("ray scene", [&] {
        baker.targets = rayTargets(scene);
        baker.rays = std::make_unique<RayScene>(baker.targets.triangles, context.threads);
    });

    baker.normal.resize(count);
    constexpr std::size_t block = 256;
    // Rounded up, so 600 samples make 3 blocks, and `blockEnd` cuts the last one off at 600. No
    // samples make no blocks.
    const std::size_t blocks = (count + block - 1) / block;
    auto blockEnd = [&](std::size_t b) { return std::min(count, (b + 1) * block); };
    auto eachSample = [&](const std::function<void(std::size_t)>& job) {
        // The job is copied into the returned function, which therefore does not rely on the
        // argument living on. Whatever the job itself captured by reference must still be alive
        // when it runs.
        return [&, job](std::size_t b) {
            for (std::size_t i = b * block; i < blockEnd(b); ++i)
                job(i);
        };
    };
    std::atomic<long long> traced{0};
    auto stage = [&](const std::string& name, const std::function<void(std::size_t)>& job) {
        // One counter serves all the stages and is set to zero here, so stages must run one after
        // another. Jobs add their rays to it while they run.
        traced = 0;
        const auto start = std::chrono::steady_clock::now();
        runStage(context, name.c_str(), blocks, job);
        counted.stages.push_back({name, traced, secondsSince(start)});
        counted.rays += traced;
    };
    stage("lumels", eachSample([&](std::size_t i) { baker.prepare(i); }));
    std::unique_ptr<IndirectFilter> filter;
    timed("filter grid", [&] {
        baker.position.resize(count);
        parallelFor(blocks, context, eachSample([&](std::size_t i) {
                        const LumelSample& s = baker.samples.samples[i];
                        baker.position[i] = baker.pulledIn(scene.triangles[s.triangle], s.b1, s.b2);
                    }));
        filter = std::make_unique<IndirectFilter>(baker.position, baker.normal, baker.samples,
                                                  charts, context);
    });
    baker.rescue.lift.resize(count);
    baker.rescue.state.resize(count);
    // The callback hands out `corners` and not `lumel`, because `lumel` reads the rescue results
    // that this stage is still writing.
    const RescueScene rescuing{scene,
                               *baker.rays,
                               baker.targets,
                               baker.position,
                               baker.normal,
                               baker.offset,
                               rescueReach * charts.lumelSize,
                               [&](std::size_t i) { return baker.corners(i); }};
    stage("rescue", [&](std::size_t b) {
        traced += rescueSamples(rescuing, b * block, blockEnd(b), baker.rescue);
    });
    // The buried samples' light comes from the free ones around them.
    std::vector<bool> buried(count);
    // Done on one thread on purpose: `vector<bool>` packs its entries into shared words, so
    // threads writing neighbouring samples would race.
    for (std::size_t i = 0; i < count; ++i)
        buried[i] = baker.rescue.state[i] & sampleBuried;

    Unwritten<Vec3> direct(count);
    stage("sun", [&](std::size_t b) {
        // `Baker::direct` adds to what it finds, so each block is set to zero before its lights
        // are summed.
        std::fill(direct.begin() + b * block, direct.begin() + blockEnd(b), Vec3{});
        traced += baker.direct(b * block, blockEnd(b), direct);
    });

    // Hemisphere rays: what the sky and emissive surfaces give at once, and the samples hit,
    // whose light is thrown on in each bounce. A block's rays go as one bundle, a sample's
    // rays side by side; each block keeps the samples its rays hit, in ray order, while the
    // budget for them lasts. A sample whose rays mostly meet surfaces (lit by bounces and
    // through openings, the noisiest) gets half as many again in a second round.
    const int n = std::max(options.skyRays, 1);
    const bool bouncing = options.bounces > 0;
    std::vector<Vec3> gathered(count);
    std::vector<std::vector<std::int32_t>> hits(bouncing ? blocks : 0);
    Unwritten<std::uint32_t> hitsEnd(bouncing ? count : 0); // past a sample's in its block's
    // Bytes and not `vector<bool>`, so that threads can mark their own blocks at the same time. A
    // block left at 0 traces its rays again in each bounce.
    std::vector<std::uint8_t> hitsKept(bouncing ? blocks : 0);
    MemoryBudget hitBudget(options.hitListBytes);
    Unwritten<std::uint32_t> raysOf(count);
    // The first round has n rays. The second has what `raysOf` holds beyond that: with n = 32 it
    // is 16 for a sample raised to 48 and 0 for the others. Round 0 does not read `raysOf`, which
    // holds the final total when a bounce traces again.
    auto roundRays = [&](std::size_t i, int round) {
        return round == 0 ? n : static_cast<int>(raysOf[i]) - n;
    };
    auto pointsOf = [&](std::size_t first, std::size_t end) {
        std::vector<std::array<Vec3, subSamples>> points(end - first);
        for (std::size_t i = first; i < end; ++i)
            points[i - first] = baker.lumel(i).points;
        return points;
    };
    // One round of the samples' rays from their points, each round turned by a seed of its own.
    auto traceSky = [&](std::size_t first, std::size_t end, int round,
                        const std::vector<std::array<Vec3, subSamples>>& points) {
        RayBundle bundle;
        bundle.reserve((end - first) * static_cast<std::size_t>(round == 0 ? n : n / 2));
        for (std::size_t i = first; i < end; ++i) {
            const int rays = roundRays(i, round);
            if (rays == 0)
                continue;
            // The seed depends only on the lumel and the round, so tracing a block again gives the
            // same directions. The bounces rely on this when a block's hits were not kept.
            const HemisphereTurn turn =
                hemisphereTurn(lumelSeed(baker.samples.samples[i].lumel, round));
            const Vec3 nrm = baker.normal[i];
            const Frame frame = frameAround(nrm);
            // The rays take the sample's four points in turn, so 32 rays start eight from each.
            for (int k = 0; k < rays; ++k)
                bundle.add(points[i - first][k % subSamples],
                           hemisphereDirection(k, rays, turn, frame.s, frame.t, nrm), 0,
                           std::numeric_limits<float>::infinity());
        }
        baker.rays->nearest(bundle);
        // Rays traced again during a bounce are counted too, under that bounce's stage.
        traced += static_cast<long long>(bundle.size());
        return bundle;
    };
    // Per sample, the harmonic mean distance of what its rays met: how far its light stays alike.
    std::vector<float> reach(count);
    const Sky sky;
    stage("sky", [&](std::size_t b) {
        const std::size_t first = b * block, end = blockEnd(b);
        std::vector<Vec3> sum(end - first);
        std::vector<int> met(end - first, 0);
        std::vector<float> nearness(end - first, 0); // the sum of 1 / distance
        // Each round's samples hit, in ray order, and where each sample's end.
        std::array<std::vector<std::int32_t>, 2> landed;
        std::array<std::vector<std::uint32_t>, 2> landedEnd{
            std::vector<std::uint32_t>(end - first), std::vector<std::uint32_t>(end - first)};
        const auto points = pointsOf(first, end);
        for (int round = 0; round < 2; ++round) {
            // At the start of the second round `met` holds the first round's hits only. With n =
            // 32, a sample with 17 hits goes to 48 rays and one with 16 stays at 32. With n = 1
            // the half is 0, so there is no second round.
            for (std::size_t i = first; i < end; ++i)
                raysOf[i] = round == 0 ? n : 2 * met[i - first] > n ? raysOf[i] + n / 2 : raysOf[i];
            if (bouncing)
                landed[round].reserve((end - first) * static_cast<std::size_t>(n));
            const RayBundle bundle = traceSky(first, end, round, points);
            std::size_t ray = 0;
            for (std::size_t i = first; i < end; ++i) {
                // Must go through samples and rays in the order `traceSky` added them, since `ray`
                // is the only link between a result and its sample.
                for (int k = 0; k < roundRays(i, round); ++k, ++ray) {
                    const Vec3 dir = bundle.direction(ray);
                    const RayHit hit = bundle.hit(ray);
                    if (hit.triangle < 0) {
                        sum[i - first] = sum[i - first] + skyRadiance(sky, dir);
                        continue;
                    }
                    // Hits on the back of one-sided surfaces count here and in `nearness` too.
                    // They bring no light but stay in the ray total, so they darken the mean.
                    ++met[i - first];
                    nearness[i - first] += 1 / std::max(hit.distance, 1e-6f);
                    const auto landing = baker.hitSample(bundle.origin(ray), dir, hit);
                    if (landing.sample < 0)
                        continue;
                    // Emitted light is taken in here once. The bounces pass on only reflected
                    // light, so an emitter is not counted again there.
                    sum[i - first] = sum[i - first] + landing.material->emissive;
                    if (bouncing)
                        landed[round].push_back(landing.sample);
                }
                landedEnd[round][i - first] = static_cast<std::uint32_t>(landed[round].size());
            }
        }
        for (std::size_t i = first; i < end; ++i) {
            gathered[i] = sum[i - first] * (1.0f / raysOf[i]);
            // Rays that met nothing add no nearness but count as rays, so open surroundings
            // lengthen the reach: 32 rays with 8 hits at distance 2 give 32 / 4 = 8. With no hits
            // it is infinite.
            reach[i] = nearness[i - first] > 0 ? raysOf[i] / nearness[i - first]
                                               : std::numeric_limits<float>::infinity();
        }
        const std::size_t kept = landed[0].size() + landed[1].size();
        // A block's hits are kept whole or not at all. With 32 sky rays a block needs at most 256
        // x 48 x 4 = 49152 bytes.
        if (!bouncing || !hitBudget.take(kept * sizeof(std::int32_t)))
            return;
        hitsKept[b] = 1;
        hits[b].reserve(kept);
        // Joins the two rounds so that each sample's hits lie together, the first round's before
        // the second's. Tracing again adds them up in that same order. A sample's hits start where
        // those of the sample before it end.
        for (std::size_t i = first; i < end; ++i) {
            for (int round = 0; round < 2; ++round) {
                const std::uint32_t from = i > first ? landedEnd[round][i - first - 1] : 0;
                hits[b].insert(hits[b].end(), landed[round].begin() + from,
                               landed[round].begin() + landedEnd[round][i - first]);
            }
            hitsEnd[i] = static_cast<std::uint32_t>(hits[b].size());
        }
    });
    // The share is counted in blocks and rounded down, so 1 block in 300 reads as 0%. Without
    // bounces the list is empty and no note is made.
    if (const auto again = std::count(hitsKept.begin(), hitsKept.end(), 0); again > 0)
        context.note("bounces trace the sky rays of " +
                     std::to_string(100 * again / static_cast<long long>(blocks)) +
                     "% of the lumels again: their hits would pass " +
                     std::to_string(options.hitListBytes >> 20) + " MB");

    // Two buffers take turns: a bounce's reflected light in `spare` makes the indirect light
    // in `light`, added to the direct. Only the last is filtered (into `spare`): a bounce
    // averages the light of its hits, noise and all.
    std::vector<Vec3> light(count), spare(count);
    // `indirect` may be `light` itself. Adding in place works, since each entry depends only on
    // its own old value, while the filter reads neighbours and so writes to `spare`. Direct light
    // joins after the filter, which leaves its shadow edges sharp. Filling the buried samples
    // comes last, once the free ones hold their sums.
    auto settle = [&](const std::vector<Vec3>& indirect, bool last) {
        auto add = [&](const std::vector<Vec3>& in) {
            parallelFor(blocks, context,
                        eachSample([&](std::size_t i) { light[i] = direct[i] + in[i]; }));
            filter->fill(light, buried, context);
        };
        if (!last)
            return add(indirect);
        timed("filter", [&] {
            if (options.filter)
                filter->apply(indirect, reach, spare, context);
            else
                spare = indirect;
            add(spare);
        });
    };
    // Without bounces this is already the final light, so it is filtered at once. `gathered`
    // itself stays as it is, because each bounce starts from it again.
    settle(gathered, options.bounces <= 0);
    for (int bounce = 0; bounce < options.bounces; ++bounce) {
        // A copy of the reflected light is needed because the stage overwrites `light` block by
        // block while other blocks still read the samples their rays hit.
        std::vector<Vec3>& reflected = spare;
        parallelFor(blocks, context, eachSample([&](std::size_t i) {
                        reflected[i] = mul(baker.materialOf(i).albedo, light[i]);
                    }));
        const std::string pass =
            "bounce " + std::to_string(bounce + 1) + " of " + std::to_string(options.bounces);
        stage(pass, [&](std::size_t b) {
            const std::size_t first = b * block, end = blockEnd(b);
            std::vector<Vec3> sum(end - first);
            if (!hitsKept[b]) {
                // Hits not kept: the same rays meet the same samples again, in the same order.
                const auto points = pointsOf(first, end);
                for (int round = 0; round < 2; ++round) {
                    const RayBundle bundle = traceSky(first, end, round, points);
                    std::size_t ray = 0;
                    for (std::size_t i = first; i < end; ++i)
                        for (int k = 0; k < roundRays(i, round); ++k, ++ray) {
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
                // `hit` is not reset between samples: each one's hits begin where the last one's
                // ended.
                std::uint32_t hit = 0;
                for (std::size_t i = first; i < end; ++i)
                    for (; hit < hitsEnd[i]; ++hit)
                        sum[i - first] = sum[i - first] + reflected[hits[b][hit]];
            }
            // Replaces the light and does not add to it. The reflected light already holds the
            // earlier bounces, so each pass works out the whole indirect sum again, one bounce
            // deeper. Dividing by all the rays makes those that landed on no sample count as zero.
            for (std::size_t i = first; i < end; ++i)
                light[i] = gathered[i] + sum[i - first] * (1.0f / raysOf[i]);
        });
        settle(light, bounce + 1 == options.bounces);
    }

    // Exposure from the lit surfaces, emitters left out.
    const auto exposed = std::chrono::steady_clock::now();
    Unwritten<float> brightness(count);
    // An emitter is marked with -1, which keeps it apart from a surface that is merely dark at 0.
    // The others are judged by their strongest channel.
    parallelFor(blocks, context, eachSample([&](std::size_t i) {
                    const Vec3 e = baker.materialOf(i).emissive;
                    brightness[i] = std::max({e.x, e.y, e.z}) > 0
                                        ? -1.0f
                                        : std::max({light[i].x, light[i].y, light[i].z});
                }));
    const float exposure = exposureFor(brightness, context);
    counted.stages.push_back({"exposure", 0, secondsSince(exposed)});
    // Only the light and where it goes are needed from here on: the lightmap's texels take
    // the memory of the rest.
    filter.reset();
    // Swapping with an empty temporary hands the storage to that temporary, which frees it at
    // once; `clear` would keep a vector's capacity.
    const auto release = [](auto&... arrays) {
        (std::remove_reference_t<decltype(arrays)>().swap(arrays), ...);
    };
    // After this `lumel`, `direct` and `hitSample` must not be called, as they read arrays emptied
    // here. `samples.samples` stays, because the last steps need each sample's lumel and material.
    release(direct, gathered, spare, baker.normal, baker.position, hits, hitsEnd, raysOf, reach,
            baker.rescue.lift, baker.rescue.state, buried, baker.samples.sampleOf, brightness);
    baker.rays.reset();

    context.progress("dilation", 0);
    const auto dilated = std::chrono::steady_clock::now();
    LightmapTexels texels;
    texels.width = charts.width;
    texels.height = charts.height;
    // Written by all threads: first every row, then each sample's own lumel.
    texels.light.resize(static_cast<std::size_t>(charts.width) * charts.height);
    texels.state.resize(texels.light.size());
    parallelFor(static_cast<std::size_t>(charts.height), context, [&](std::size_t y) {
        const std::size_t row = y * charts.width;
        std::fill_n(texels.light.begin() + row, charts.width, Vec3{});
        std::fill_n(texels.state.begin() + row, charts.width, lumelEmpty);
    });
    // `light` holds only what arrives at a surface, so the surface's own emission is added here,
    // under the same exposure.
    parallelFor(blocks, context, eachSample([&](std::size_t i) {
                    const int lumel = baker.samples.samples[i].lumel;
                    texels.light[lumel] = (light[i] + baker.materialOf(i).emissive) * exposure;
                    texels.state[lumel] = lumelBaked;
                }));
    dilateCharts(texels, charts.rects, context);
    stitchSeams(texels, scene.triangles, charts, context);
    fillUnused(texels, context);
    RgbImage image;
    image.width = charts.width;
    image.height = charts.height;
    image.rgb = encodeLightmap(texels, context, options.lightmapScale);
    context.progress("dilation", 1);
    counted.stages.push_back({"dilation", 0, secondsSince(dilated)});
    // Covers the whole bake, with the work between the timed steps, so it can exceed the sum of
    // the stages.
    counted.seconds = secondsSince(begin);
    if (figures)
        *figures = std::move(counted);
    return image;
}
