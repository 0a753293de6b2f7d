// Baking a model's lightmap: sun and sky, the model's lamps, emissive materials, bounced light
// and glass, in the stages its options ask for.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/light/light_figures.h"
#include "tools/bake/light/lightmap_texels.h"
#include "tools/bake/model/model.h"
#include "tools/bake/model/sky.h"

#include <cstddef>
#include <limits>
#include <memory>

// An imported model's sun, over the left shoulder of the start view (which looks along +x,
// render/start_view.h): the faces seen first are lit, and the model's shadow falls on the
// ground to its right, in sight.
constexpr float defaultSunAzimuth = 225.0f;
constexpr float defaultSunElevation = 45.0f;

struct LightRays; // light/ray_targets.h

struct LightOptions {
    // Degrees: the azimuth turns from +x towards +z, as the viewer's yaw does; the elevation
    // is above the horizon.
    float sunAzimuth = defaultSunAzimuth, sunElevation = defaultSunElevation;
    bool sun = true; // off where the sun is one of the model's lamps
    // The model's own lights: a file's point, spot and directional ones, the standard scene's
    // lamps.
    bool modelLights = false;
    Sky sky;
    // Sky rays that meet nothing this near see the sky: a place open beyond it.
    float skyReach = std::numeric_limits<float>::infinity();
    // What a sky ray that meets a surface brings besides the surface's glow: without bounces,
    // a stand-in for the light thrown back.
    Vec3 blockedSky;
    int bounces = 2;
    int skyRays = 32; // hemisphere rays per lumel, for sky and bounced light
    // Half as many rays again for a lumel whose rays mostly meet surfaces (the noisiest).
    bool moreRaysWhereBlocked = true;
    bool rescue = true; // lift samples out of surfaces that bury them
    bool filter = true; // smooth the indirect light (a reference bake of many rays needs none)
    float exposure = 0; // the light's scale in the lightmap; 0: set from the lit surfaces
    // The bounces' store of the samples each sky ray met; lumels beyond it trace their sky
    // rays again for each bounce, for the same light in more time.
    std::size_t hitListBytes = std::size_t{2} << 30;
};

// Every lumel whose square a triangle of its chart covers, lit, exposed, dilated and stitched
// across seams, with the light of unused lumels filled in. Distances in the lamps' falloff are
// in metres (model.metresPerUnit). Each stage's progress goes to the context's log; the result
// does not depend on its threads. keepRays, if given, keeps the light's ray scene for views of
// the model after the bake (else it is let go before dilation).
LightmapTexels bakeLightmap(const Model& model, const MeshCharts& charts,
                            const LightOptions& options, const BakeContext& context = {},
                            LightFigures* figures = nullptr,
                            std::shared_ptr<const LightRays>* keepRays = nullptr);
