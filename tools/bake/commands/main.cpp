// quor-bake: writes the viewer's ten scene data files, or a scene folder from a model file.
#include "tools/bake/commands/bake_failure.h"
#include "tools/bake/commands/bench_print.h"
#include "tools/bake/commands/command_line.h"
#include "tools/bake/commands/import_command.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/image/tga_write.h"
#include "tools/bake/scene_files/scene_folder.h"
#include "tools/bake/sources/courtyard/bake_scene.h"
#include "tools/bake/sources/courtyard/icon.h"
#include "tools/bake/sources/courtyard/preview.h"
#include "tools/bake/sources/import/model_import.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The counts come from three places: vertices from the files to be written, triangles and lights
// from the model, charts from the atlas layout. `threads` is the number requested, where 0 still
// means one per processor.
void printBench(const BakeOptions& options, int threads, const BakedScene& baked) {
    std::printf("scale %d: %zu vertices, %zu triangles, %zu charts\n", options.scale,
                baked.files.vertices.size(), baked.model.triangles.size(),
                baked.charts.rects.size());
    std::printf("lightmap %d x %d, lumel size %g, fill %.1f%%, %d lumels baked, %d sky rays, "
                "%zu lights\n",
                baked.charts.width, baked.charts.height, baked.charts.lumelSize,
                100 * baked.charts.fill, baked.bakedLumels, options.skyRays,
                baked.model.lights.size());
    const StageTimes& t = baked.timings;
    printStageTimes(t, threads);
    // bakedLumels is an integer, but the seconds are doubles, so no fraction is lost: 3,000,000
    // lumels in 1.5 s print as 2.00.
    std::printf("%.2f M lumels/s baking, %.2f M lumels/s overall\n",
                baked.bakedLumels / t.seconds("light") / 1e6, baked.bakedLumels / t.total() / 1e6);
    printLightFigures(baked.light);
}

} // namespace

// Picks one of five ways through: the model-reading child, a usage error, the help text, an
// import, or the built-in scene's bake. The order matters, as --help wins over --import, and an
// import returns before the built-in scene's options are looked at.
int main(int argc, char** argv) {
    // Tested before parsing, because the arguments after this option go to readModelChild and not
    // through parseCommandLine. With nothing after it, argv + 2 equals argv + argc and the list is
    // empty.
    if (argc > 1 && std::string(argv[1]) == readModelOption)
        return readModelChild(std::vector<std::string>(argv + 2, argv + argc));
    CommandLine line;
    try {
        line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        // Usage errors go to stderr with status 2, while help that was asked for goes to stdout
        // with status 0.
        std::fprintf(stderr, "quor-bake: %s\n%s", e.what(), e.withUsage ? usageText().c_str() : "");
        return 2;
    }
    if (line.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    // A non-empty model is what marks an import. The thread count is passed separately because it
    // is kept in CommandLine, shared by both kinds of bake.
    if (!line.import.model.empty())
        return runImport(line.import, line.threads);
    const BakeOptions& options = line.standard;
    const std::string& out = line.out;
    const std::string &preview = line.preview, &icons = line.icons;
    // outGiven is needed beside `out`, which defaults to "." and so cannot show by being empty
    // that no folder was named.
    const bool outGiven = line.outGiven, bench = line.bench, compare = line.compare;
    // Lives outside the try block for the handler's message, and is moved on by hand as the work
    // proceeds.
    const char* stage = "baking the scene";
    try {
        // Before the bake, not after it.
        const bool write = !bench || outGiven;
        const SceneFolder folder = write ? prepareSceneFolder(out) : SceneFolder{};
        const double oneThread = bakeOnOneThreadFirst(
            compare, line.threads,
            [&](int threads) { return bakeScene(options, BakeContext(threads)); },
            [&](const BakedScene& baked, int threads) { printBench(options, threads, baked); });
        // A context made from a thread count alone has no log and no progress function, so notes
        // and progress sent to it are dropped. It also starts with a Workers of its own, not the
        // one-thread run's.
        BakedScene baked = bakeScene(options, BakeContext(line.threads));
        // An exact comparison: any size other than the default is reported.
        if (baked.charts.lumelSize != defaultLumelSize)
            std::printf("lumel size %g world units, coarser than %g, so that the lightmap fits "
                        "%d x %d\n",
                        baked.charts.lumelSize, defaultLumelSize, maxAtlasSize, maxAtlasSize);
        if (write) {
            stage = "writing the scene folder";
            writeSceneFolder(folder, fileContents(baked.files));
        }
        if (bench)
            printBench(options, line.threads, baked);
        if (compare)
            printSpeedUp(oneThread, baked.timings.total(), line.threads);
        // The preview and the icons depend on their own options alone, so a bench run that writes
        // no scene folder can still produce them.
        if (!preview.empty()) {
            // Filled in by renderPreview, so the shares are read after it. Index -1 stands for the
            // sky; 0, 1 and 2 are wall, ground and roof.
            PreviewStats stats;
            RgbImage image = renderPreview(baked, startView(), stats);
            writeBakedFile(preview, encodeTga(image));
            std::printf("preview %d x %d: sky %.1f%%, wall %.1f%%, ground %.1f%%, roof %.1f%%\n",
                        image.width, image.height, 100 * stats.share(-1), 100 * stats.share(0),
                        100 * stats.share(1), 100 * stats.share(2));
        }
        if (!icons.empty())
            writeIcons(baked, icons);
    } catch (...) {
        return bakeFailed([&] {
            return std::string(stage) + " (scale " + std::to_string(options.scale) + ", " + out +
                   ")";
        });
    }
    return 0;
}
