// Embree's own best on the bake's rays, next to the bake: the same triangles, and from each
// lumel sample the same number of hemisphere rays, traced one at a time, in 8- and 16-wide
// packets and as streams, on all threads, in rounds that alternate with the light stage.
// ray_bench MODEL [rounds] [threads]
#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/light/hemisphere.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/light/mesh_samples.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/light/ray_targets.h"
#include "tools/bake/sources/import/ground_layout.h"
#include "tools/bake/sources/import/model_import.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Must stay a multiple of 16: the packet forms fill every lane, so 32 makes four packets of 8 or
// two of 16, and any remainder would trace rays beyond the count.
constexpr int raysPerSample = 32; // the bake's default sky rays
// Samples per parallel job, and so the size of one stream: 256 samples of 32 rays are 8,192 rays.
constexpr std::size_t block = 256;

// The three vectors run in parallel: index i is the same sample in each.
struct Rays {
    std::vector<Vec3> origins, normals; // per lumel sample, in front of its surface
    std::vector<std::uint32_t> seeds;
};

// s.triangle indexes scene.triangles, so the charts must come from a list with the same triangles
// in the same order, even where their shapes were changed for the layout.
Rays sampleRays(const Model& scene, const MeshCharts& charts, const BakeContext& context) {
    const LumelSamples samples = sampleLumels(charts, context);
    Rays out;
    // Rays are traced from distance 0, so a start exactly on the surface could hit its own
    // triangle. Two hundredths of a lumel lifts it clear.
    const float offset = 0.02f * charts.lumelSize;
    for (const LumelSample& s : samples.samples) {
        const MeshTriangle& t = scene.triangles[s.triangle];
        const Vec3 n = normalize(frontNormal(t));
        out.origins.push_back(t.p[0] + (t.p[1] - t.p[0]) * s.b1 + (t.p[2] - t.p[0]) * s.b2 +
                              n * offset);
        out.normals.push_back(n);
        // The seed depends on the lumel alone, so samples of one lumel share a turn and every run
        // traces the same rays.
        out.seeds.push_back(mix(static_cast<std::uint32_t>(s.lumel) * 0x9e3779b1U));
    }
    return out;
}

// Ray k of sample i, as the bake makes it.
Vec3 direction(const Rays& rays, std::size_t i, int k) {
    // The forms call this while they are being timed, so the cost of making a ray is part of every
    // form's figure alike.
    const Frame frame = frameAround(rays.normals[i]);
    return hemisphereDirection(k, raysPerSample, hemisphereTurn(rays.seeds[i]), frame.s, frame.t,
                               rays.normals[i]);
}

// One form of tracing: the rays of samples [first, end), returning how many hit.
using Form = long long (*)(RTCScene, const Rays&, std::size_t, std::size_t);

long long single(RTCScene scene, const Rays& rays, std::size_t first, std::size_t end) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    long long hits = 0;
    for (std::size_t i = first; i < end; ++i)
        for (int k = 0; k < raysPerSample; ++k) {
            const Vec3 o = rays.origins[i], d = direction(rays, i, k);
            RTCRayHit r{};
            // In Embree's order: origin, near distance 0, direction, time 0, far distance without
            // limit, a mask with every bit set, then id and flags.
            r.ray = {o.x, o.y, o.z, 0, d.x, d.y, d.z, 0, std::numeric_limits<float>::infinity(),
                     ~0u, 0,   0};
            // Embree writes geomID only when it finds a hit, so the invalid id set beforehand is
            // what marks a miss afterwards.
            r.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(scene, &context, &r);
            hits += r.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        }
    return hits;
}

// One body serves both widths. Packet and trace must belong to the same width, as the two wrappers
// below pair them.
template <int width, typename Packet, typename Trace>
long long packets(RTCScene scene, const Rays& rays, std::size_t first, std::size_t end,
                  Trace trace) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    // All rays of a packet start at the same point, which suits the traversal this flag asks for.
    context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    long long hits = 0;
    for (std::size_t i = first; i < end; ++i)
        for (int k0 = 0; k0 < raysPerSample; k0 += width) {
            // Embree needs packets and their valid masks aligned to the packet size, and 64 bytes
            // satisfies both widths. The braces zero the near distance, time, id and flags, which
            // the loop does not set.
            alignas(64) Packet p{};
            alignas(64) int valid[width];
            for (int k = 0; k < width; ++k) {
                const Vec3 o = rays.origins[i], d = direction(rays, i, k0 + k);
                // -1 switches a lane on, and 0 would make Embree skip it.
                valid[k] = -1;
                p.ray.org_x[k] = o.x;
                p.ray.org_y[k] = o.y;
                p.ray.org_z[k] = o.z;
                p.ray.dir_x[k] = d.x;
                p.ray.dir_y[k] = d.y;
                p.ray.dir_z[k] = d.z;
                p.ray.tfar[k] = std::numeric_limits<float>::infinity();
                p.ray.mask[k] = ~0u;
                p.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
            }
            trace(valid, scene, &context, &p);
            for (int k = 0; k < width; ++k)
                hits += p.hit.geomID[k] != RTC_INVALID_GEOMETRY_ID;
        }
    return hits;
}

long long packets8(RTCScene scene, const Rays& rays, std::size_t first, std::size_t end) {
    return packets<8, RTCRayHit8>(scene, rays, first, end, rtcIntersect8);
}

long long packets16(RTCScene scene, const Rays& rays, std::size_t first, std::size_t end) {
    return packets<16, RTCRayHit16>(scene, rays, first, end, rtcIntersect16);
}

// Both versions trace the same rays and differ only in the hint given to Embree.
template <bool coherent>
long long stream(RTCScene scene, const Rays& rays, std::size_t first, std::size_t end) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    if (coherent)
        context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    // The buffer is allocated for each block, inside the measured time. The loop fills it
    // completely, so n ends at its size and every entry can be checked for a hit.
    std::vector<RTCRayHit> r((end - first) * raysPerSample);
    std::size_t n = 0;
    for (std::size_t i = first; i < end; ++i)
        for (int k = 0; k < raysPerSample; ++k, ++n) {
            const Vec3 o = rays.origins[i], d = direction(rays, i, k);
            r[n].ray = {o.x, o.y, o.z, 0, d.x, d.y, d.z, 0, std::numeric_limits<float>::infinity(),
                        ~0u, 0,   0};
            r[n].hit.geomID = RTC_INVALID_GEOMETRY_ID;
        }
    // The last argument is the distance in bytes from one ray to the next, here that of a plain
    // array.
    rtcIntersect1M(scene, &context, r.data(), static_cast<unsigned>(n), sizeof(RTCRayHit));
    long long hits = 0;
    for (const RTCRayHit& h : r)
        hits += h.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    return hits;
}

// Mrays/s of one run of a form over every sample.
double measure(Form form, RTCScene scene, const Rays& rays, const BakeContext& context) {
    // Rounds up so that a partial block is traced too: 1,000 samples make 4 blocks, and the min
    // below ends the last one at 1,000 instead of 1,024.
    const std::size_t count = rays.origins.size(), blocks = (count + block - 1) / block;
    // Jobs on several threads add to this, so it is atomic. Each adds its sum once per block, not
    // once per ray.
    std::atomic<long long> hits{0};
    const auto start = std::chrono::steady_clock::now();
    parallelFor(blocks, context, [&](std::size_t b) {
        hits += form(scene, rays, b * block, std::min(count, (b + 1) * block));
    });
    const double seconds = secondsSince(start);
    return count * raysPerSample / seconds / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ray_bench MODEL [rounds] [threads]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 0;
    BakeLog log(stderr, false);
    const BakeContext context(log, threads);
    const PreparedModel model = prepareModel(argv[1], {}, context);
    // The import's own charts: its ground laid out smaller than it is.
    const MeshCharts charts = layoutCharts(layoutShapes(model.scene, model.placement), {}, context);
    const LightRays targets(model.scene, context);
    // A reference into targets, which must therefore outlive every trace.
    const RayScene& scene = targets.scene;
    // Taken from the same charts that are handed to bakeLightmap below, so both sides work on the
    // same lumels.
    const Rays rays = sampleRays(model.scene, charts, context);
    std::printf("%zu triangles, %zu samples, %d rays each, %d threads\n",
                targets.targets.sides.size(), rays.origins.size(), raysPerSample,
                threadCount(threads));

    struct Named {
        const char* name;
        Form form;
        double best = 0;
    };
    Named forms[] = {{"rtcIntersect1", single},
                     {"rtcIntersect8", packets8},
                     {"rtcIntersect16", packets16},
                     {"rtcIntersect1M coherent", stream<true>},
                     {"rtcIntersect1M incoherent", stream<false>}};
    double bakeSky = 0, bakeWhole = 0;
    LightFigures fastest; // the light stage of the fastest round
    LightOptions light;
    // Gives the bake the same number of sky rays per sample as the forms, so that the two rates
    // can be compared.
    light.skyRays = raysPerSample;
    // Every round runs all forms and then the bake, so a slow spell of the machine falls on both.
    // The best rate is kept, not the mean, since other work can only slow a run down.
    for (int round = 0; round < rounds; ++round) {
        for (Named& f : forms)
            f.best = std::max(f.best, measure(f.form, scene.handle(), rays, context));
        // Fresh for each round, so no figures carry over from the bake before.
        LightFigures figures;
        bakeLightmap(model.scene, charts, light, context, &figures);
        for (const LightFigures::Stage& s : figures.stages)
            if (std::string(s.name) == "sky")
                bakeSky = std::max(bakeSky, s.rays / s.seconds / 1e6);
        // Judged by rays per second over the whole stage. The best sky rate is kept separately and
        // may come from another round.
        if (figures.rays / figures.seconds / 1e6 > bakeWhole) {
            bakeWhole = figures.rays / figures.seconds / 1e6;
            fastest = figures;
        }
    }
    double best = 0;
    for (const Named& f : forms) {
        std::printf("%-26s %7.1f Mrays/s\n", f.name, f.best);
        best = std::max(best, f.best);
    }
    // The ratio is against the fastest of the five forms, so 1.00 means the bake keeps pace with
    // it.
    std::printf("the bake's sky rays         %7.1f Mrays/s, %.2f of Embree's best\n", bakeSky,
                bakeSky / best);
    std::printf("the bake's whole light stage %6.1f Mrays/s, %.2f of Embree's best\n", bakeWhole,
                bakeWhole / best);
    // The stage times all come from one round, so they can be set against that round's total.
    std::printf("its fastest round, %.3f s:", fastest.seconds);
    for (const LightFigures::Stage& s : fastest.stages)
        std::printf(" %s %.3f s;", s.name.c_str(), s.seconds);
    std::printf("\n");
    return 0;
}
