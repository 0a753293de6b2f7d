// Reading a model file through Assimp into triangles in metres, y up, clockwise as seen from
// their drawn side, with the materials' colours and texture references.
#pragma once

#include "tools/bake/core/bake_log.h"
#include "tools/bake/model/model.h"
#include "tools/bake/sources/import/asset_paths.h"
#include "tools/bake/sources/import/up_axis.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct aiScene;

// A model that cannot be imported; what() names the file and the reason.
struct ImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a material asks for before its base texture is made.
struct MaterialSource {
    Vec3 color{1, 1, 1}; // linear colour factor of the base texture
    std::string texture; // the file's reference: a path, "*N" for embedded; empty for none
    bool ground = false; // the ground plane's own stone texture
};

struct ModelGeometry {
    Model scene; // in metres; materials hold names, emissive, opacity, twoSided
    std::vector<MaterialSource> sources; // one per material
    float fileUnitMetres = 1;            // metres per unit of the file
    bool unitDeclared = false;           // false: read as metres for want of a unit
};

constexpr std::size_t maxImportTriangles = 2'000'000;

// Owns Assimp's reading of one file (embedded textures stay readable while it lives).
class ModelFile {
  public:
    // Reads only the files that `assets` allows: the model's folder tree when not given.
    // Throws ImportError naming the file and Assimp's reason, or the file refused when the
    // import failed without it; the other refused files are warnings in `log`.
    explicit ModelFile(const std::string& path);
    ModelFile(const std::string& path, const AssetFolders& assets, BakeLog* log);
    ~ModelFile();
    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;

    const aiScene& scene() const { return *scene_; }
    const std::string& path() const { return path_; }

    // Every triangle under the node tree, in metres with `up` turned to y. Throws ImportError
    // when none is left or there are more than maxImportTriangles.
    ModelGeometry geometry(UpAxis up) const;

  private:
    struct Reader;
    std::string path_;
    std::unique_ptr<Reader> reader_;
    const aiScene* scene_ = nullptr;
};
