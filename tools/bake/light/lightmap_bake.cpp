/*
 * Turns a model's charts into a finished lightmap. bakeLightmap fills a LumelLight with the ray
 * scene, the sun's direction, the lamps and the ray offset, then lights the lumels by one of two
 * ways and spreads the result beyond the charts. lightByBands keeps nothing between jobs;
 * lightAtOnce holds arrays for all samples, indexed alike, and runs its stages in a fixed order,
 * as each reads what earlier ones wrote. Threads share out whole blocks or bands, so a job writes
 * its own samples' entries without locks. Stages times the steps and counts their rays.
 */
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/light/lumel_light.h"

#include "tools/bake/core/parallel.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/core/unwritten.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/light/exposure.h"
#include "tools/bake/light/hemisphere.h"
#include "tools/bake/light/indirect_filter.h"
#include "tools/bake/light/mesh_samples.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/light/ray_targets.h"
#include "tools/bake/light/sample_rescue.h"
#include "tools/bake/light/seam_stitch.h"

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

// Lumels are lit in blocks of this many, a block's rays traced as one bundle.
constexpr std::size_t block = 256;

// Bytes that the bake's threads take from until none are left.
class MemoryBudget {
  public:
    explicit MemoryBudget(std::size_t bytes) : left_(bytes) {}
    // Takes all the bytes or none, and nothing is ever given back. With 100 left and two threads
    // asking for 60 each, one gets them and the other then sees 40 and is refused; a later request
    // for 40 would still succeed.
    bool take(std::size_t bytes) {
        std::size_t left = left_.load();
        // A failed exchange, even a spurious one, reloads left, so the size is tested again before
        // each try and left_ can't wrap below zero.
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
        // The job's own copy of the count: other threads may raise done before it is reported.
        std::size_t d = ++done;
        // Only the calling thread reads or writes last, so it needs no lock, and onProgress isn't
        // called from several threads at once.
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
        // Read after runStage is back, when each job has added its rays; the time is the stage's
        // wall time, not the sum over threads.
        figures.stages.push_back({name, rays, secondsSince(start)});
        figures.rays += rays;
    }
    // bakeLightmap sets the total seconds itself and then moves the figures out, since the work
    // between stages is in no stage's time.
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
    // A job is one row, so no two threads write the same texel.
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
LightmapTexels lightByBands(const LumelLight& baker, Stages& stages, const BakeContext& context) {
    const MeshCharts& charts = baker.charts;
    LightmapTexels texels = emptyTexels(charts, context);
    const std::vector<std::vector<int>> members = chartMembers(charts);
    const std::vector<ChartBand> bands = chartBands(charts);
    stages.traced("lumels", bands.size(), [&](std::size_t b, std::atomic<long long>& traced) {
        // All the arrays below live as long as one band's job, so memory grows with the bands in
        // work at once and not with the lightmap.
        const std::vector<LumelSample> samples = sampleBand(charts, members, bands[b]);
        std::vector<Vec3> normal(samples.size()), direct(samples.size()), gathered(samples.size());
        std::vector<std::uint32_t> raysOf(samples.size());
        std::vector<float> reach(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            normal[i] = baker.normalOf(samples[i]);
        // No positions and no rescue: this way of lighting is chosen only when the rescue is off.
        const Lumels band{samples, normal, {}, nullptr};
        for (std::size_t first = 0; first < samples.size(); first += block) {
            const std::size_t end = std::min(samples.size(), first + block);
            const auto lumels = baker.lumelsOf(band, first, end);
            traced += baker.direct(band, first, end, lumels, direct);
            // raysOf and reach are filled here but not read, and the null asks for no list of
            // hits, as there are no bounces to use one.
            traced += baker.sky(band, first, end, lumels, gathered, raysOf, reach, nullptr);
        }
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // No emissive light is added, since a material that emits would have set nearestHits
            // and sent the bake to lightAtOnce. The exposure is above 0 here for the same sort of
            // reason.
            texels.light[samples[i].lumel] = (direct[i] + gathered[i]) * baker.options.exposure;
            texels.state[samples[i].lumel] = lumelBaked;
        }
    });
    return texels;
}

// Every lumel's samples kept at once, for the stages that read other lumels' light: the
// bounces, the filter, the rescue's fills and a measured exposure.
LightmapTexels lightAtOnce(LumelLight& baker, Stages& stages, const BakeContext& context) {
    const Model& scene = baker.scene;
    const MeshCharts& charts = baker.charts;
    const LightOptions& options = baker.options;
    stages.timed("samples", [&] { baker.samples = sampleLumels(charts, context); });
    const std::size_t count = baker.samples.samples.size();
    // Rounded up so that the last block may be short: 600 samples make 3 blocks, the last from 512
    // to blockEnd's 600.
    const std::size_t blocks = (count + block - 1) / block;
    auto blockEnd = [&](std::size_t b) { return std::min(count, (b + 1) * block); };
    // Makes a job per sample into one per block, as parallelFor wants. The job is copied into the
    // returned function, which would otherwise refer to a parameter that is gone by the time it
    // runs.
    auto eachSample = [&](const std::function<void(std::size_t)>& job) {
        return [&, job](std::size_t b) {
            for (std::size_t i = b * block; i < blockEnd(b); ++i)
                job(i);
        };
    };
    // The same for jobs that take a whole block and return the rays they traced, added to the
    // stage's count once per block.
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
    // The rescue needs the filter object too, even with the filter option off: settle calls its
    // fill for the buried samples.
    if (options.filter || options.rescue)
        stages.timed("filter grid", [&] {
            position.resize(count);
            parallelFor(blocks, context, eachSample([&](std::size_t i) {
                            const LumelSample& s = baker.samples.samples[i];
                            position[i] = baker.pulledIn(scene.triangles[s.triangle], s.b1, s.b2);
                        }));
            // Made once all positions are written, as its grids are built from them. It keeps
            // references to position, normal, the samples and the charts, so none of these may be
            // released before filter.reset().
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
        // Filled on one thread: std::vector<bool> packs its entries as bits, and threads writing
        // neighbouring ones would race on the same word.
        buried.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            buried[i] = rescue.state[i] & sampleBuried;
        // Set after the rescue stage has ended, so the corners it asked for came from lumels
        // without positions or lifts; the stages from the sun on see both.
        all.position = position;
        all.rescue = &rescue;
    }

    Unwritten<Vec3> direct(count);
    stages.traced("sun", blocks, eachBlock([&](std::size_t first, std::size_t end) {
                      // baker.direct is given zeros, here by clearing the block just before the
                      // call and in lightByBands by a fresh vector.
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
    // A byte per block and not a std::vector<bool>, so that threads can set the flags of different
    // blocks at once.
    std::vector<std::uint8_t> hitsKept(bouncing ? blocks : 0);
    MemoryBudget hitBudget(options.hitListBytes);
    Unwritten<std::uint32_t> raysOf(count);
    std::vector<float> reach(count);
    stages.traced("sky", blocks, eachBlock([&](std::size_t first, std::size_t end) {
                      LumelLight::Landed landed;
                      const long long traced =
                          baker.sky(all, first, end, baker.lumelsOf(all, first, end), gathered,
                                    raysOf, reach, bouncing ? &landed : nullptr);
                      const std::size_t b = first / block;
                      const std::size_t kept = landed.samples[0].size() + landed.samples[1].size();
                      // Without bounces hitsKept is empty, so this must return before it is
                      // written. A block refused by the budget has its rays traced again in each
                      // bounce; a smaller block may still be accepted later.
                      if (!bouncing || !hitBudget.take(kept * sizeof(std::int32_t)))
                          return traced;
                      hitsKept[b] = 1;
                      hits[b].reserve(kept);
                      for (std::size_t i = first; i < end; ++i) {
                          // The rounds come as separate lists and are joined sample by sample.
                          // With ends {3, 5} in the first round and {2, 2} in the second, sample 0
                          // gets hits 0-2 and then 0-1, and its hitsEnd is 5; sample 1 gets 3-4
                          // and none, and its hitsEnd is 7. Round by round is also the order in
                          // which the retraced hits are summed, so the float sums agree.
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
    // Counted in blocks and rounded down, so 5 of 40 blocks reads as 12%. Without bounces the list
    // is empty and nothing is noted.
    if (const auto again = std::count(hitsKept.begin(), hitsKept.end(), 0); again > 0)
        context.note("bounces trace the sky rays of " +
                     std::to_string(100 * again / static_cast<long long>(blocks)) +
                     "% of the lumels again: their hits would pass " +
                     std::to_string(options.hitListBytes >> 20) + " MB");

    // Two buffers take turns: a bounce's reflected light in `spare` makes the indirect light
    // in `light`, added to the direct. Only the last is filtered (into `spare`): a bounce
    // averages the light of its hits, noise and all.
    std::vector<Vec3> light(count), spare(count);
    // Makes light the sum of direct and indirect. The indirect light may be light itself, since
    // each entry is read before it alone is overwritten, but must not be spare, which the filter
    // writes.
    auto settle = [&](const std::vector<Vec3>& indirect, bool last) {
        auto add = [&](const std::vector<Vec3>& in) {
            parallelFor(blocks, context,
                        eachSample([&](std::size_t i) { light[i] = direct[i] + in[i]; }));
            // After the sum, so that a buried sample takes its neighbours' direct light too, and
            // before the next bounce, so that rays landing on it find the filled light.
            if (options.rescue)
                filter->fill(light, buried, context);
        };
        if (!last)
            return add(indirect);
        stages.timed("filter", [&] {
            // Only the indirect light is smoothed; the direct is added afterwards, so the edges of
            // its shadows stay sharp.
            if (options.filter)
                filter->apply(indirect, reach, spare, context);
            else
                spare = indirect;
            add(spare);
        });
    };
    // With no bounces the sky's light is already the last and is filtered here.
    settle(gathered, options.bounces <= 0);
    for (int bounce = 0; bounce < options.bounces; ++bounce) {
        std::vector<Vec3>& reflected = spare;
        // All of reflected must be written before the bounce starts: its blocks overwrite light
        // while they read other blocks' samples from reflected.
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
                        // Runs through the bundle in step with the samples' rays, and so must
                        // advance on a miss too; otherwise later hits would go to the wrong
                        // samples.
                        std::size_t ray = 0;
                        for (std::size_t i = first; i < end; ++i)
                            for (int k = 0; k < baker.roundRays(raysOf[i], round); ++k, ++ray) {
                                const RayHit hit = bundle.hit(ray);
                                if (hit.triangle < 0)
                                    continue;
                                const auto landing =
                                    baker.hitSample(bundle.origin(ray), bundle.direction(ray), hit);
                                // A hit where no sample lies adds nothing, but its ray still
                                // counts in the mean below.
                                if (landing.sample >= 0)
                                    sum[i - first] = sum[i - first] + reflected[landing.sample];
                            }
                    }
                } else {
                    const std::vector<std::int32_t>& kept = hits[first / block];
                    // Never reset between samples, as each one's hits start where the last one's
                    // end; a sample without hits leaves it where it is.
                    std::uint32_t hit = 0;
                    for (std::size_t i = first; i < end; ++i)
                        for (; hit < hitsEnd[i]; ++hit)
                            sum[i - first] = sum[i - first] + reflected[kept[hit]];
                }
                // Each bounce starts again from gathered and replaces the light, for reflected
                // already holds all earlier bounces. With direct light 1, no sky and every ray
                // meeting albedo 0.5 lit alike, light goes 1, 1.5, 1.75. Dividing by all the rays
                // lets misses count as no reflected light, and needs raysOf to be at least 1.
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
                            // The light doesn't hold the surface's own glow yet, so emitters are
                            // marked by -1 rather than judged by their brightness.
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
    // Swaps each array with an empty temporary, which frees the memory at once; clear() would keep
    // a vector's capacity.
    const auto release = [](auto&... arrays) {
        (std::remove_reference_t<decltype(arrays)>().swap(arrays), ...);
    };
    // The samples themselves stay, as their lumels and materials are read below. The lumels in all
    // must not be asked for normals, positions or the rescue from here on.
    release(direct, gathered, spare, normal, position, hits, hitsEnd, raysOf, reach, rescue.lift,
            rescue.state, buried, baker.samples.sampleOf);
    // Drops this holder only: a caller that asked for the rays through keepRays still owns them.
    baker.rays.reset();

    LightmapTexels texels = emptyTexels(charts, context);
    parallelFor(blocks, context, eachSample([&](std::size_t i) {
                    const int lumel = baker.samples.samples[i].lumel;
                    // The glow is added last, unfiltered, so that an emitter shows its full light
                    // without it being smeared over its neighbours.
                    texels.light[lumel] = (light[i] + baker.materialOf(all, i).emissive) * exposure;
                    texels.state[lumel] = lumelBaked;
                }));
    return texels;
}

} // namespace

LightmapTexels bakeLightmap(const Model& scene, const MeshCharts& charts,
                            const LightOptions& options, const BakeContext& context,
                            LightFigures* figures, std::shared_ptr<const LightRays>* keepRays) {
    const auto begin = std::chrono::steady_clock::now();
    Stages stages(context);
    LumelLight baker(scene, charts, options);
    // The larger of 2% of a lumel and a hundred-thousandth of the model's diagonal. With lumels of
    // 0.1, a diagonal of 50 gives 0.002 from the lumel, and one of 1000 gives 0.01 from the model.
    // Set before the lamps and the rescue, which use it.
    baker.offset =
        std::max(0.02f * charts.lumelSize, 1e-5f * length(boundingBox(scene.triangles).size()));
    const float azimuth = options.sunAzimuth * pi / 180,
                elevation = options.sunElevation * pi / 180;
    // A unit vector with y up: elevation 90 points straight up, and at elevation 0 azimuth 0 is +x
    // and 90 is +z.
    baker.toSun = {std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                   std::cos(elevation) * std::sin(azimuth)};
    // Bounces need the sample a ray lands on, the filter the distance to it, and emissive surfaces
    // their glow. The flag also helps to choose the way of lighting below.
    baker.nearestHits =
        options.bounces > 0 || options.filter ||
        std::any_of(scene.materials.begin(), scene.materials.end(), [](const MeshMaterial& m) {
            return std::max({m.emissive.x, m.emissive.y, m.emissive.z}) > 0;
        });
    stages.timed("ray scene",
                 [&] { baker.rays = std::make_shared<const LightRays>(scene, context); });
    if (keepRays)
        *keepRays = baker.rays;
    if (options.modelLights)
        stages.timed("lamps",
                     [&] { baker.lamps = lampsOfCharts(scene, charts, baker.offset, context); });

    // Bands do when no lumel needs another's light; an exposure of 0 or less is measured over all
    // the lumels and so rules them out.
    LightmapTexels texels = !baker.nearestHits && !options.rescue && options.exposure > 0
                                ? lightByBands(baker, stages, context)
                                : lightAtOnce(baker, stages, context);
    // For the way by bands, which leaves the rays in place; after lightAtOnce the pointer is
    // already null.
    baker.rays.reset();

    context.progress("dilation", 0);
    stages.timed("dilation", [&] {
        dilateCharts(texels, charts.rects, context);
        stitchSeams(texels, scene.triangles, charts, context);
        fillUnused(texels, context);
    });
    context.progress("dilation", 1);
    // Taken before the figures are moved out, and from the start of the call, so it also covers
    // work that no stage timed.
    stages.figures.seconds = secondsSince(begin);
    if (figures)
        *figures = std::move(stages.figures);
    return texels;
}
