#include "tools/bake/model_import.h"
#include "tools/bake/file_path.h"
#include "tools/bake/import_files.h"
#include "tools/bake/two_sided.h"

#include <filesystem>

PreparedModel prepareModel(const std::string& path, const ImportOptions& options, BakeLog& log) {
    log.progress("reading", 0);
    ModelFile file(path);
    ModelGeometry geometry = file.geometry(options.up);
    PreparedModel prepared;
    prepared.fileTriangles = geometry.scene.triangles.size();
    // Before the ground joins: a ground plane is seen from above only.
    addBackSides(geometry.scene);
    const std::string name = pathText(filePath(path).filename());
    placeModel(geometry, options.place, name, log);
    log.progress("textures", 0);
    prepared.textures = makeBaseTextures(geometry, &file.scene(), path, log, options.threads);
    if (geometry.scene.triangles.size() > maxImportTriangles)
        throw ImportError(path + ": more than " + std::to_string(maxImportTriangles) +
                          " triangles with the back sides of its two-sided surfaces, the most "
                          "the viewer takes");
    sortByTexture(geometry.scene);
    prepared.scene = std::move(geometry.scene);
    return prepared;
}
