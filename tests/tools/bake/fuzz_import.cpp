// Fuzzing harness: a model file from arbitrary bytes, imported and laid out as the baker does.
// The first byte picks the file's kind; the rest is the file.
#include "tools/bake/chart_layout.h"
#include "tools/bake/model_import.h"

#include "fuzz_scratch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Writes the fuzzer's bytes to a scratch file whose extension is chosen by the first byte, imports
// it and checks the resulting model, then lays out its charts if it is small enough. Refusals
// arrive as exceptions and end the input quietly, while a broken promise of the importer aborts
// the process, which the fuzzer records as a crash. The order of the extensions decides what a
// saved input means, because the byte is an index into them.
const char* const extensions[] = {"obj", "gltf", "glb", "ply",   "stl", "dae",
                                  "fbx", "3ds",  "off", "blend", "x",   "ifc"};
constexpr int kinds = sizeof extensions / sizeof extensions[0];

std::string names[kinds];

// Unlike assert, this still works when NDEBUG is defined.
void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkScene(const PreparedModel& model) {
    check(!model.scene.triangles.empty());
    check(!model.textures.empty() && model.textures.size() <= maxBaseTextures);
    for (const MeshTriangle& t : model.scene.triangles) {
        // Must hold before the next line uses the index.
        check(t.material >= 0 && t.material < static_cast<int>(model.scene.materials.size()));
        const int id = model.scene.materials[t.material].textureId;
        check(id >= 0 && id < static_cast<int>(model.textures.size()));
        for (int k = 0; k < 3; ++k)
            check(std::isfinite(t.p[k].x) && std::isfinite(t.p[k].y) && std::isfinite(t.p[k].z) &&
                  std::isfinite(t.n[k].x) && std::isfinite(t.uv[k].s));
    }
    for (const ModelTexture& texture : model.textures)
        check(texture.image.width > 0 && texture.image.height > 0 &&
              texture.image.rgb.size() ==
                  static_cast<std::size_t>(texture.image.width) * texture.image.height * 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The entry point is called many times in one process; the names are built on the first call.
    if (names[0].empty()) {
        for (int k = 0; k < kinds; ++k) {
            names[k] = std::string("model.") + extensions[k];
        }
    }
    // With 12 kinds, a first byte of 14 picks index 2, model.glb.
    const std::string path = scratchFolder() + "/" + names[data[0] % kinds];
    FILE* out = std::fopen(path.c_str(), "wb");
    check(out != nullptr);
    // An input of one byte gives an empty file.
    check(size == 1 || std::fwrite(data + 1, 1, size - 1, out) == size - 1);
    std::fclose(out);
    BakeLog log(nullptr, false);
    ImportOptions options;
    options.threads = 1;
    try {
        PreparedModel model = prepareModel(path, options, log);
        checkScene(model);
        // Keeps large meshes from slowing down each run with a layout.
        if (model.scene.triangles.size() < 20000) {
            try {
                const MeshCharts charts = layoutCharts(model.scene.triangles, {});
                check(charts.uv.size() == model.scene.triangles.size());
            } catch (const std::runtime_error&) {
                // A model whose charts do not fit is refused, not a fault.
            }
        }
    } catch (const ImportError&) {
    }
    std::remove(path.c_str());
    return 0;
}
