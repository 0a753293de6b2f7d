// Baking an imported model's lightmap: sun and sky, emissive materials, bounced light and, on
// request, the file's own lights.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/image/image.h"
#include "tools/bake/light/light_figures.h"
#include "tools/bake/model/model.h"

#include <cstddef>

// An imported model's sun, over the left shoulder of the start view (which looks along +x,
// render/start_view.h): the faces seen first are lit, and the model's shadow falls on the
// ground to its right, in sight.
constexpr float defaultSunAzimuth = 225.0f;
constexpr float defaultSunElevation = 45.0f;

struct MeshLightOptions {
    // Degrees: the azimuth turns from +x towards +z, as the viewer's yaw does; the elevation
    // is above the horizon.
    float sunAzimuth = defaultSunAzimuth, sunElevation = defaultSunElevation;
    int bounces = 2;
    bool fileLights = false; // the file's point, spot and directional lights
    int skyRays = 32;        // hemisphere rays per lumel, for sky and bounced light
    int lightmapScale = 1;   // the viewer draws the lightmap times this (lightmapByte)
    bool filter = true;      // smooth the indirect light (a reference bake of many rays needs none)
    // The bounces' store of the samples each sky ray met; lumels beyond it trace their sky
    // rays again for each bounce, for the same light in more time.
    std::size_t hitListBytes = std::size_t{2} << 30;
};

// The lightmap's stored bytes (rows from t = 0), charts.width x charts.height. Distances in
// the file lights' falloff are in metres (scene.metresPerUnit). Each stage's progress goes to
// the context's log.
RgbImage bakeMeshLightmap(const Model& scene, const MeshCharts& charts,
                          const MeshLightOptions& options, const BakeContext& context = {},
                          LightFigures* figures = nullptr);
