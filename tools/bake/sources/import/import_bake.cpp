#include "tools/bake/sources/import/import_bake.h"
#include "tools/bake/charts/model_charts.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/sources/import/ground_layout.h"

ImportedBake bakeImported(const std::string& path, const ImportBakeOptions& options,
                          const BakeContext& context) {
    ImportedBake bake;
    StageTimes& t = bake.timings;
    bake.model = prepareModel(path, options.import, context);
    t.lap("import and textures", true); // Assimp reads on one thread

    context.progress("lightmap layout", 0);
    ChartOptions charts;
    charts.lumelSize = options.lumelMetres / bake.model.scene.metresPerUnit;
    try {
        bake.charts =
            modelCharts(bake.model.scene, layoutShapes(bake.model.scene, bake.model.placement),
                        charts, context);
    } catch (const std::runtime_error& e) {
        throw ImportError(path + ": " + e.what());
    }
    t.lap("layout", true);

    RgbImage lightmap;
    {
        const LightmapTexels texels =
            bakeLightmap(bake.model.scene, bake.charts, options.light, context, &bake.light);
        lightmap = {texels.width, texels.height,
                    encodeLightmap(texels, context, options.lightmapScale)};
    }
    t.lap("light");

    context.progress("scene files", 0);
    bake.files = importedSceneFiles(bake.model.scene, bake.charts.uv, bake.model.textures, lightmap,
                                    bake.model.start, options.lightmapScale);
    t.lap("files");
    t.finish();
    if (context.log)
        context.log->finish();
    return bake;
}
