/*
 * Turns a model file into a scene ready for layout. The reading happens in a child process:
 * prepareModel goes through readCaged, the child runs readModel and returns packed bytes, and the
 * parent unpacks them. The later steps share that one geometry, and their order counts: back sides
 * come before the ground, textures after it, and sorting needs the texture ids. readModelChild is
 * the entry for a process started with the read option.
 */
#include "tools/bake/sources/import/model_import.h"
#include "tools/bake/core/file_path.h"
#include "tools/bake/sources/import/import_files.h"
#include "tools/bake/sources/import/model_wire.h"
#include "tools/bake/sources/import/orient_faces.h"
#include "tools/bake/sources/import/own_ground.h"
#include "tools/bake/sources/import/two_sided.h"

#include <filesystem>

namespace {

// Given limits count only if both are positive; otherwise both are derived from the file's size,
// taken as 0 when it cannot be had, so that no error is raised here.
CageLimits limitsFor(const std::string& path, const ImportOptions& options) {
    if (options.limits.seconds > 0 && options.limits.bytes > 0)
        return options.limits;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(filePath(path), error);
    return cageLimits(error ? 0 : size);
}

// Assimp's reading and the triangles made of its scene: the child's job.
std::string readModel(const std::string& path, const AssetFolders& assets, UpAxis up, BakeLog& log,
                      CageChild& child) {
    ModelFile file(path, assets, &log);
    child.ownCode();
    // Packed while file is alive, because scene() refers to memory it owns.
    return packModel(file.geometry(up), file.scene());
}

// The same in a child process; on Windows a second quor-bake.exe told so by its arguments.
ReadModel readCaged(const std::string& path, const AssetFolders& assets,
                    const ImportOptions& options, BakeLog& log) {
    // The strings after the option must keep the order in which readModelChild takes them: path,
    // axis, assets folder.
    const std::string bytes =
        runCaged(path, limitsFor(path, options), log,
                 [&](BakeLog& childLog, CageChild& child) {
                     return readModel(path, assets, options.up, childLog, child);
                 },
                 {readModelOption, path, upAxisName(options.up), options.assets});
    return unpackModel(bytes);
}

} // namespace

PreparedModel prepareModel(const std::string& path, const ImportOptions& options,
                           const BakeContext& context) {
    BakeLog quiet(nullptr, false);
    BakeLog& log = context.log ? *context.log : quiet;
    context.progress("reading", 0);
    const AssetFolders assets = assetFolders(path, options.assets);
    ReadModel read = readCaged(path, assets, options, log);
    ModelGeometry& geometry = read.geometry;
    PreparedModel prepared;
    // Taken now, because back sides and the ground add to the list below.
    prepared.fileTriangles = geometry.scene.triangles.size();
    const std::string name = pathText(filePath(path).filename());
    if (const std::size_t turned = orientFaces(geometry.scene); turned > 0)
        log.note(name + ": " + std::to_string(turned) +
                 " triangles of closed pieces faced inward: turned outward");
    // Before the ground joins: a ground plane is seen from above only.
    addBackSides(geometry.scene);
    prepared.placement = placeModel(geometry, options.place, name, log);
    // The start view frames the body: neither our ground nor the file's own.
    const std::vector<bool> fileGround = prepared.placement.ownGround
                                             ? ownGround(geometry.scene.triangles)
                                             : std::vector<bool>(geometry.scene.triangles.size());
    std::vector<Vec3> body;
    for (std::size_t i = 0; i < geometry.scene.triangles.size(); ++i) {
        const MeshTriangle& t = geometry.scene.triangles[i];
        if (int(t.material) != prepared.placement.ground && !fileGround[i])
            body.insert(body.end(), t.p, t.p + 3);
    }
    prepared.start = framedStartView(body);
    context.progress("textures", 0);
    prepared.textures = makeBaseTextures(geometry, read.textures.scene(), assets, log, context);
    // geometry() applied this limit before back sides were added: 1.2 million two-sided triangles
    // pass there but are 2.4 million here.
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
    // An axis name that cannot be parsed falls back to the file's own axis.
    const UpAxis up = parseUpAxis(arguments[1]).value_or(UpAxis::file);
    return runCagedChild([&](BakeLog& log, CageChild& child) {
        return readModel(path, assetFolders(path, arguments[2]), up, log, child);
    });
}
