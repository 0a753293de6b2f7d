/*
 * Turns a model file into a PreparedModel in two halves joined by a string of bytes. The child
 * process runs readModel, which opens the file and packs its geometry and scene; the parent
 * unpacks them in readCaged, and prepareModel then places, frames, textures and sorts the result.
 * readModelChild is the way in for a child that is started by arguments, and ends in the same
 * readModel.
 */
#include "tools/bake/model_import.h"
#include "tools/bake/file_path.h"
#include "tools/bake/import_files.h"
#include "tools/bake/model_wire.h"
#include "tools/bake/two_sided.h"

#include <filesystem>

namespace {

CageLimits limitsFor(const std::string& path, const ImportOptions& options) {
    // The caller's limits count only as a pair: 30 seconds with 0 bytes drops the 30 too, and both
    // then come from the file's size.
    if (options.limits.seconds > 0 && options.limits.bytes > 0)
        return options.limits;
    std::error_code error;
    // On failure file_size returns the largest value of its type, so the error is tested and 0
    // passed instead.
    const std::uintmax_t size = std::filesystem::file_size(filePath(path), error);
    return cageLimits(error ? 0 : size);
}

// readModelChild turns these words back into the axis, so the two must change together.
const char* upName(UpAxis up) {
    return up == UpAxis::y ? "y" : up == UpAxis::z ? "z" : "file";
}

// Assimp's reading and the triangles made of its scene: the child's job.
std::string readModel(const std::string& path, const AssetFolders& assets, UpAxis up, BakeLog& log,
                      CageChild& child) {
    ModelFile file(path, assets, &log);
    child.ownCode();
    return packModel(file.geometry(up), file.scene());
}

// The same in a child process; on Windows a second quor-bake.exe told so by its arguments.
ReadModel readCaged(const std::string& path, const AssetFolders& assets,
                    const ImportOptions& options, BakeLog& log) {
    // The lambda and the argument list must describe the same read. The three values after the
    // option are arguments[0] to [2] of readModelChild, so their order matters.
    const std::string bytes =
        runCaged(path, limitsFor(path, options), log,
                 [&](BakeLog& childLog, CageChild& child) {
                     return readModel(path, assets, options.up, childLog, child);
                 },
                 {readModelOption, path, upName(options.up), options.assets});
    return unpackModel(bytes);
}

} // namespace

PreparedModel prepareModel(const std::string& path, const ImportOptions& options, BakeLog& log) {
    log.progress("reading", 0);
    const AssetFolders assets = assetFolders(path, options.assets);
    ReadModel read = readCaged(path, assets, options, log);
    ModelGeometry& geometry = read.geometry;
    PreparedModel prepared;
    // Counted before the back sides are added, so this stays the file's own number.
    prepared.fileTriangles = geometry.scene.triangles.size();
    // Before the ground joins: a ground plane is seen from above only.
    addBackSides(geometry.scene);
    const std::string name = pathText(filePath(path).filename());
    placeModel(geometry, options.place, name, log);
    // Taken after placement, in the coordinates the viewer will use; ground triangles stay out so
    // that they do not widen the framing.
    std::vector<Vec3> model;
    for (const MeshTriangle& t : geometry.scene.triangles)
        if (!geometry.sources[t.material].ground)
            model.insert(model.end(), t.p, t.p + 3);
    prepared.start = framedStartView(model);
    log.progress("textures", 0);
    prepared.textures =
        makeBaseTextures(geometry, read.textures.scene(), assets, log, options.threads);
    if (geometry.scene.triangles.size() > maxImportTriangles)
        throw ImportError(path + ": more than " + std::to_string(maxImportTriangles) +
                          " triangles with the back sides of its two-sided surfaces, the most "
                          "the viewer takes");
    sortByTexture(geometry.scene);
    prepared.scene = std::move(geometry.scene);
    return prepared;
}

int readModelChild(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3)
        return 2;
    const std::string& path = arguments[0];
    const UpAxis up = arguments[1] == "y"   ? UpAxis::y
                      : arguments[1] == "z" ? UpAxis::z
                                            : UpAxis::file;
    return runCagedChild([&](BakeLog& log, CageChild& child) {
        return readModel(path, assetFolders(path, arguments[2]), up, log, child);
    });
}
