/*
 * Bakes a model once, or twice when a comparison is asked for, and turns the result into a scene
 * folder, printed figures or both. The target folder is settled and checked first, then come the
 * bakes, then the writing and the printing. Every step shares one try block, so a std::exception
 * from any of them ends the run with status 1.
 */
#include "tools/bake/import_command.h"
#include "tools/bake/file_path.h"
#include "tools/bake/parallel.h"

#include <cstdio>
#include <filesystem>

namespace {

void printBench(const ImportedBake& bake, int threads) {
    const ImportTimings& t = bake.timings;
    const MeshCharts& c = bake.charts;
    // Triangles share no corners here, so the vertex count is three times the triangle count.
    std::printf("%zu vertices, %zu triangles (%zu in the file), %zu base textures, %d threads\n",
                bake.model.scene.triangles.size() * 3, bake.model.scene.triangles.size(),
                bake.model.fileTriangles, bake.model.textures.size(), threadCount(threads));
    std::printf("lightmap %d x %d, lumel size %.3g m, %d charts, fill %.1f%%, %.0f lumels in "
                "charts\n",
                c.width, c.height, c.lumelSize * bake.model.scene.metresPerUnit, c.chartCount,
                100 * c.fill, bake.chartLumels());
    std::printf("import and textures %.3f s, layout %.3f s, light %.3f s, files %.3f s, total "
                "%.3f s\n",
                t.prepare, t.layout, t.light, t.files, t.total);
    // Chart lumels over seconds, in millions: 3,000,000 lumels with 1.5 s of light and 4 s in
    // total print 2.00 and 0.75.
    std::printf("%.2f M lumels/s lighting, %.2f M lumels/s overall\n",
                bake.chartLumels() / t.light / 1e6, bake.chartLumels() / t.total / 1e6);
}

} // namespace

std::string defaultSceneFolder(const std::string& model) {
    const std::string stem = pathText(filePath(model).stem());
    // "models/house.obj" gives "house". A path ending in a slash has an empty stem, and "." or
    // ".." would make the current or the parent folder the target, so these become "scene".
    return stem.empty() || stem == "." || stem == ".." ? std::string("scene") : stem;
}

int runImport(const ImportCommand& command) {
    const std::string out = command.out.empty() ? defaultSceneFolder(command.model) : command.out;
    // Timing alone writes nothing; naming an output folder as well brings the writing back.
    const bool write = !command.bench || !command.out.empty();
    try {
        if (write)
            checkSceneFolder(out); // before the bake, not after it
        BakeLog log;
        double oneThread = 0;
        if (command.compare) {
            // Only the thread count differs from the second bake, so the two totals can be
            // compared. The first result is freed at the end of this block, and only its total
            // time is kept.
            ImportBakeOptions serial = command.options;
            serial.import.threads = 1;
            std::printf("-- on 1 thread\n");
            std::fflush(stdout);
            const ImportedBake bake = bakeImported(command.model, serial, log);
            printBench(bake, 1);
            oneThread = bake.timings.total;
            std::printf("-- on %d threads\n", threadCount(command.options.import.threads));
            std::fflush(stdout);
        }
        const ImportedBake bake = bakeImported(command.model, command.options, log);
        const MeshCharts& c = bake.charts;
        if (write) {
            writeSceneFolder(out, bake.files);
            std::printf("%s: %zu triangles, %zu base textures, lightmap %d x %d, lumel size %.3g "
                        "m, %d charts, fill %.1f%%: scene in %s (open it with: quor %s)\n",
                        command.model.c_str(), bake.model.scene.triangles.size(),
                        bake.model.textures.size(), c.width, c.height,
                        c.lumelSize * bake.model.scene.metresPerUnit, c.chartCount, 100 * c.fill,
                        out.c_str(), out.c_str());
        }
        if (command.bench)
            printBench(bake, command.options.import.threads);
        if (command.compare)
            std::printf("%d threads: %.2f times as fast as 1 thread\n",
                        threadCount(command.options.import.threads),
                        oneThread / bake.timings.total);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quor-bake: %s\n", e.what());
        return 1;
    }
    return 0;
}
