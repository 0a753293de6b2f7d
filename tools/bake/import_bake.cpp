/*
 * Takes a model file through the whole bake: prepare the model, lay out its charts, bake the
 * light, build the scene files. Each stage reads what the earlier ones left in the ImportedBake
 * and records its own time there.
 */
#include "tools/bake/import_bake.h"

#include <chrono>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

ImportedBake bakeImported(const std::string& path, const ImportBakeOptions& options, BakeLog& log) {
    using Clock = std::chrono::steady_clock;
    ImportedBake bake;
    const auto begin = Clock::now();
    // Reset for each stage, while `begin` stays put for the total.
    auto start = begin;
    bake.model = prepareModel(path, options.import, log);
    bake.timings.prepare = secondsSince(start);

    start = Clock::now();
    log.progress("lightmap layout", 0);
    ChartOptions charts;
    // The option is in metres but the layout works in scene units: 0.1 m at 0.5 metres per unit is
    // 0.2 units.
    charts.lumelSize = options.lumelMetres / bake.model.scene.metresPerUnit;
    try {
        bake.charts = layoutCharts(bake.model.scene.triangles, charts);
    } catch (const std::runtime_error& e) {
        // Rethrown with the model's path and as an ImportError, so a caller can treat a failed
        // layout like a refused model.
        throw ImportError(path + ": " + e.what());
    }
    bake.timings.layout = secondsSince(start);

    start = Clock::now();
    MeshLightOptions light = options.light;
    // The import's thread count and the log's progress replace whatever options.light holds for
    // them.
    light.threads = options.import.threads;
    light.progress = [&log](const char* stage, double fraction) { log.progress(stage, fraction); };
    const RgbImage lightmap = bakeMeshLightmap(bake.model.scene, bake.charts, light);
    bake.timings.light = secondsSince(start);

    start = Clock::now();
    log.progress("scene files", 0);
    bake.files = importedSceneFiles(bake.model.scene, bake.charts.uv, bake.model.textures, lightmap,
                                    bake.model.start);
    bake.timings.files = secondsSince(start);
    bake.timings.total = secondsSince(begin);
    log.finish();
    return bake;
}
