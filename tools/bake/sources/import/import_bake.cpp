/*
 * Runs an imported model from its file to the bytes of its scene folder, in stages that each need
 * the one before: preparing the model, then charts and lightmap in bakeModel, then the files. The
 * results gather in one ImportedBake, whose timings are lapped along the way.
 */
#include "tools/bake/sources/import/import_bake.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/pipeline/model_bake.h"
#include "tools/bake/sources/import/ground_layout.h"

ImportedBake bakeImported(const std::string& path, const ImportBakeOptions& options,
                          const BakeContext& context) {
    ImportedBake bake;
    StageTimes& t = bake.timings;
    bake.model = prepareModel(path, options.import, context);
    t.lap("import and textures", true); // Assimp reads on one thread

    ModelBakeOptions bakeOptions;
    // Metres become model units: 0.05 m at 0.01 m per unit is 5 units, and 0 stays 0.
    bakeOptions.charts.lumelSize = options.lumelMetres / bake.model.scene.metresPerUnit;
    // Refers to `bake` instead of copying the model, so the model must stay in place until
    // bakeModel returns.
    bakeOptions.layoutShapes = [&] { return layoutShapes(bake.model.scene, bake.model.placement); };
    bakeOptions.light = options.light;
    bakeOptions.lightmapScale = options.lightmapScale;
    RgbImage lightmap;
    try {
        ModelBake lit = bakeModel(bake.model.scene, bakeOptions, context, t);
        bake.charts = std::move(lit.charts);
        bake.light = std::move(lit.light);
        lightmap = std::move(lit.lightmap);
    } catch (const std::runtime_error& e) {
        throw ImportError(path + ": " + e.what());
    }

    context.progress("scene files", 0);
    bake.files = importedSceneFiles(bake.model.scene, bake.charts.uv, bake.model.textures, lightmap,
                                    bake.model.start, options.lightmapScale);
    t.lap("files");
    t.finish();
    if (context.log)
        context.log->finish();
    return bake;
}
