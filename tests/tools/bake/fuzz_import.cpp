// Fuzzing harness: a model file from arbitrary bytes, imported and laid out as the baker does.
// The first byte picks the file's kind; the rest is the file.
//
// The file is read in the importer's child process, as the baker reads it. A crash, hang or
// running out of memory inside Assimp's reader is then the file's refusal, as it is for the
// baker's user; one after the reader returned, in the baker's own walk of its scene, aborts the
// harness, so that libFuzzer keeps the input. What follows the child (sizing, base textures,
// layout) runs in the harness itself, and so does the child's part once more when the reader
// came through: the child's coverage is not libFuzzer's to see.
#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/sources/import/model_import.h"

#include "fuzz_scratch.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef QUOR_LIBFUZZER
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#endif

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

// The child's death is the harness's to judge: libFuzzer's record of a crash (its death
// callback, its abort handler) stays in the harness.
void forgetTheFuzzerInTheChild() {
#ifdef QUOR_LIBFUZZER
    pthread_atfork(nullptr, nullptr, [] {
        __sanitizer_set_death_callback(nullptr);
        std::signal(SIGABRT, SIG_DFL);
    });
#endif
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
    if (names[0].empty()) {
        for (int k = 0; k < kinds; ++k) {
            names[k] = std::string("model.") + extensions[k];
        }
        forgetTheFuzzerInTheChild();
    }
    const std::string path = scratchFolder() + "/" + names[data[0] % kinds];
    FILE* out = std::fopen(path.c_str(), "wb");
    check(out != nullptr);
    check(size == 1 || std::fwrite(data + 1, 1, size - 1, out) == size - 1);
    std::fclose(out);
    BakeLog log(nullptr, false);
    ImportOptions options;
    // Below libFuzzer's own bounds (scripts/fuzz), so that the importer's child, not the
    // harness, is ended when a reader spins or grows on an input of a few kilobytes.
    options.limits = {3, 2ull << 30};
    std::size_t triangles = 0;
    try {
        PreparedModel model = prepareModel(path, options, {log, 1});
        checkScene(model);
        triangles = model.fileTriangles;
        if (model.scene.triangles.size() < 20000) {
            try {
                const MeshCharts charts = layoutCharts(model.scene.triangles, {});
                check(charts.uv.size() == model.scene.triangles.size());
            } catch (const std::runtime_error&) {
                // A model whose charts do not fit is refused, not a fault.
            }
        }
    } catch (const CageFailure& e) {
        if (e.ownCode) {
            std::fprintf(stderr, "fuzz_import: %s, after the reader returned\n", e.what());
            std::abort();
        }
        std::remove(path.c_str());
        return 0; // the reader's own crash, hang or hunger: the file is refused
    } catch (const ImportError&) {
    }
    // The reader came through the file in the child: the child's part again here, where
    // libFuzzer sees the coverage of the baker's walk of the reader's scene.
    try {
        const ModelFile file(path);
        const std::size_t here = file.geometry(options.up).scene.triangles.size();
        check(triangles == 0 || here == triangles);
    } catch (const ImportError&) {
        check(triangles == 0);
    }
    std::remove(path.c_str());
    return 0;
}
