#include "tools/bake/sources/import/import_bake.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/sources/import/ground_layout.h"

ImportedBake bakeImported(const std::string& path, const ImportBakeOptions& options, BakeLog& log) {
    ImportedBake bake;
    StageTimes& t = bake.timings;
    bake.model = prepareModel(path, options.import, log);
    t.lap("import and textures", true); // Assimp reads on one thread

    log.progress("lightmap layout", 0);
    ChartOptions charts;
    charts.lumelSize = options.lumelMetres / bake.model.scene.metresPerUnit;
    charts.threads = options.import.threads;
    try {
        bake.charts = layoutCharts(layoutShapes(bake.model.scene, bake.model.placement), charts);
    } catch (const std::runtime_error& e) {
        throw ImportError(path + ": " + e.what());
    }
    t.lap("layout", true);

    MeshLightOptions light = options.light;
    light.threads = options.import.threads;
    light.lightmapScale = options.lightmapScale;
    light.progress = [&log](const char* stage, double fraction) { log.progress(stage, fraction); };
    const RgbImage lightmap = bakeMeshLightmap(bake.model.scene, bake.charts, light, &bake.light);
    t.lap("light");

    log.progress("scene files", 0);
    bake.files = importedSceneFiles(bake.model.scene, bake.charts.uv, bake.model.textures, lightmap,
                                    bake.model.start, options.lightmapScale);
    t.lap("files");
    t.finish();
    log.finish();
    return bake;
}
