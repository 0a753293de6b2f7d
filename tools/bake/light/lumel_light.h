// Lighting a model's lumels: where each is sampled, and what the sun's, the lamps' and the sky's
// rays from there bring.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/light/mesh_samples.h"
#include "tools/bake/light/ray_scene.h"
#include "tools/bake/light/ray_targets.h"
#include "tools/bake/light/sample_rescue.h"
#include "tools/bake/model/model.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Lumels are sampled at four points of their square, for shadow edges and sky rays alike.
constexpr int subSamples = 4;
// Lumels, how far a sample's probes look for the backs of surfaces around it.
constexpr float rescueReach = 2;

// Per chart, the point and spot lights whose range reaches a sample of it, in model order.
std::vector<std::vector<int>> lampsOfCharts(const Model& model, const MeshCharts& charts,
                                            float offset, const BakeContext& context);

// The lumels being lit, all of them or a band's: their samples and what is kept of each.
struct Lumels {
    std::span<const LumelSample> samples;
    std::span<const Vec3> normal;   // unit, of the sample's triangle
    std::span<const Vec3> position; // the sample's point, pulled in (pulledIn); with the rescue
    const SampleRescue* rescue = nullptr;
};

// What lights the lumels of one bake: the model, its charts, the options, the rays, the lamps
// of each chart; its methods work on any view of the lumels (Lumels).
struct LumelLight {
    LumelLight(const Model& s, const MeshCharts& c, const LightOptions& o)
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
    Vec3 pulledIn(const MeshTriangle& tri, float b1, float b2) const;

    // A lumel's four points on its triangle, a quarter of its square from its sample.
    std::array<Vec3, subSamples> corners(const Lumels& l, std::size_t i) const;

    // A sample's shading normal, its centre and its points in front of the surface, as
    // rescued.
    struct Lumel {
        Vec3 shading, centre;
        std::array<Vec3, subSamples> points;
    };
    Lumel lumel(const Lumels& l, std::size_t i) const;
    std::vector<Lumel> lumelsOf(const Lumels& l, std::size_t first, std::size_t end) const;

    // Light straight from the sun and the model's own lights on the samples [first, end)
    // (lumels: theirs), each distant light's rays and the lamps' traced as a bundle. Returns
    // the rays traced.
    long long direct(const Lumels& lit, std::size_t first, std::size_t end,
                     std::span<const Lumel> lumels, std::span<Vec3> out) const;

    // The sample a ray's hit lands on and the material there; sample -1 for the back of a
    // one-sided surface.
    struct Landing {
        int sample = -1;
        const MeshMaterial* material = nullptr;
    };
    Landing hitSample(Vec3 origin, Vec3 direction, const RayHit& hit) const;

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
                       std::span<const std::uint32_t> raysOf) const;

    // The samples a block's sky rays met, by round in ray order, and where each lumel's end.
    struct Landed {
        std::array<std::vector<std::int32_t>, 2> samples;
        std::array<std::vector<std::uint32_t>, 2> end;
    };
    // What the sky and glowing surfaces give lumels [first, end) (lumels: theirs) into
    // gathered, their rays into raysOf, the harmonic mean distance of what their rays met into
    // reach (how far their light stays alike) and, when given, the samples their rays met into
    // landed. Returns the rays traced.
    long long sky(const Lumels& l, std::size_t first, std::size_t end,
                  std::span<const Lumel> lumels, std::span<Vec3> gathered,
                  std::span<std::uint32_t> raysOf, std::span<float> reach, Landed* landed) const;
};
