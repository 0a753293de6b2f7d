/*
 * Bakes one model file into a scene folder, or times that bake. The target folder is settled and
 * prepared first, then the model is baked, with a one-thread run ahead of it when a comparison is
 * asked for. The bake's size, files and figures are then printed or written from the same result.
 * One log serves both runs and keeps the name of the stage at work, which the failure message
 * quotes; what bakeFailed returns becomes the exit status.
 */
#include "tools/bake/commands/import_command.h"
#include "tools/bake/commands/bake_failure.h"
#include "tools/bake/commands/bench_print.h"
#include "tools/bake/core/file_path.h"
#include "tools/bake/core/parallel.h"

#include <cstdio>
#include <filesystem>

namespace {

// "2.18 x 0.9 x 1.6 m"
std::string sizeText(Vec3 metres) {
    // Three floats in %.3g take at most 9 characters apiece, as in -1.18e-38, so the text stays
    // under 40 of the 96 bytes.
    char text[96];
    std::snprintf(text, sizeof text, "%.3g x %.3g x %.3g m", metres.x, metres.y, metres.z);
    return text;
}

// The body's size, in metres across, up and deep: as read and as the viewer shows it.
void printSize(const ImportedBake& bake) {
    const Placement& p = bake.model.placement;
    std::printf("size read %s, shown %s%s\n", sizeText(p.readMetres).c_str(),
                sizeText(p.shownMetres).c_str(),
                p.ownGround ? " (its body: its own ground not counted, and no ground of ours added)"
                            : "");
}

// Vertices are counted as three per triangle, with no sharing. The lumel size is held in scene
// units, so it is multiplied by metresPerUnit to be shown in metres.
void printBench(const ImportedBake& bake, int threads) {
    const MeshCharts& c = bake.charts;
    std::printf("%zu vertices, %zu triangles (%zu in the file), %zu base textures, %d threads\n",
                bake.model.scene.triangles.size() * 3, bake.model.scene.triangles.size(),
                bake.model.fileTriangles, bake.model.textures.size(), threadCount(threads));
    std::printf("lightmap %d x %d, lumel size %.3g m, %d charts, fill %.1f%%, %.0f lumels in "
                "charts\n",
                c.width, c.height, c.lumelSize * bake.model.scene.metresPerUnit, c.chartCount,
                100 * c.fill, bake.chartLumels());
    const StageTimes& t = bake.timings;
    printStageTimes(t, threads);
    // The first rate divides by the "light" stage alone, the second by the whole bake: 3,000,000
    // lumels with 1.5 s of lighting in a 3 s bake print 2.00 and 1.00.
    std::printf("%.2f M lumels/s lighting, %.2f M lumels/s overall\n",
                bake.chartLumels() / t.seconds("light") / 1e6,
                bake.chartLumels() / t.total() / 1e6);
    printLightFigures(bake.light);
}

} // namespace

std::string defaultSceneFolder(const std::string& model) {
    // "models/chair.glb" gives "chair". A path ending in a slash has an empty stem, and "." or
    // ".." would name an existing directory instead of a new folder, so these become "scene".
    const std::string stem = pathText(filePath(model).stem());
    return stem.empty() || stem == "." || stem == ".." ? std::string("scene") : stem;
}

std::string viewerCommand(const std::string& folder) {
    // An empty name counts as not plain: unquoted, it would vanish from the command. Characters
    // outside this list, spaces and non-ASCII bytes among them, also lead to quoting.
    const bool plain =
        !folder.empty() &&
        folder.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                 "@%+=:,./_-") == std::string::npos;
    std::string word;
    if (plain) {
        word = folder;
    } else {
        word += '\'';
        for (char c : folder)
            word += c == '\'' ? std::string("'\\''") : std::string(1, c); // close, a quote, reopen
        // A quote cannot be escaped inside single quotes, so it's becomes 'it'\''s'.
        word += '\'';
    }
    std::string command = "quor ";
    // Quotes do not help here, since the shell removes them before the program sees the argument;
    // "-a b" becomes quor -- '-a b'.
    if (folder.starts_with('-'))
        command += "-- ";
    return command + word;
}

int runImport(const ImportCommand& command, int threads) {
    const std::string out = command.out.empty() ? defaultSceneFolder(command.model) : command.out;
    // A bench run writes only when a folder was named; without bench, the scene is always written,
    // to the default folder if need be.
    const bool write = !command.bench || !command.out.empty();
    // Declared outside the try block so that the handler can still ask it for the stage.
    BakeLog log;
    try {
        // Before the bake, not after it.
        const SceneFolder folder = write ? prepareSceneFolder(out) : SceneFolder{};
        const double oneThread = bakeOnOneThreadFirst(
            command.compare, threads,
            [&](int n) {
                return bakeImported(command.model, command.options, {log, n});
            },
            [](const ImportedBake& bake, int n) { printBench(bake, n); });
        const ImportedBake bake = bakeImported(command.model, command.options, {log, threads});
        const MeshCharts& c = bake.charts;
        printSize(bake);
        if (write) {
            // From here a failure is reported as one of writing, not of the bake's last stage.
            log.setStage("writing the scene folder");
            writeSceneFolder(folder, bake.files);
            std::printf("%s: %zu triangles, %zu base textures, lightmap %d x %d, lumel size %.3g "
                        "m, %d charts, fill %.1f%%: scene in %s (open it with: %s)\n",
                        command.model.c_str(), bake.model.scene.triangles.size(),
                        bake.model.textures.size(), c.width, c.height,
                        c.lumelSize * bake.model.scene.metresPerUnit, c.chartCount, 100 * c.fill,
                        out.c_str(), viewerCommand(out).c_str());
        }
        if (command.bench)
            printBench(bake, threads);
        if (command.compare)
            printSpeedUp(oneThread, bake.timings.total(), threads);
    } catch (...) {
        // finish() ends a progress line still open, so that what is printed next does not run on
        // from it.
        return bakeFailed([&] {
            log.finish();
            return log.stage() + " (" + command.model + ")";
        });
    }
    return 0;
}
