// An imported model's whole bake: prepared, its charts laid out, its lightmap baked, its scene
// folder's files made.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_log.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/sources/import/import_files.h"
#include "tools/bake/sources/import/model_import.h"

struct ImportBakeOptions {
    ImportOptions import;
    float lumelMetres = 0; // 0: chosen from the surface area
    LightOptions light;
    // The viewer draws the lightmap times this (Scene.txt), so that interiors read.
    int lightmapScale = 2;
};

// Seconds of wall-clock time per stage.
struct ImportedBake {
    PreparedModel model;
    MeshCharts charts;
    std::vector<NamedFile> files;
    StageTimes timings; // import and textures, charts, light, files
    LightFigures light; // the rays of the light stage
    double chartLumels() const { return charts.fill * charts.width * charts.height; }
};

// Throws ImportError naming the file and the reason. Progress and warnings go to the
// context's log; the bytes do not depend on its threads.
ImportedBake bakeImported(const std::string& path, const ImportBakeOptions& options,
                          const BakeContext& context);
