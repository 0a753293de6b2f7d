#include "tools/bake/import_files.h"
#include "tools/bake/file_path.h"

#include "scene/file_names.h"
#include "tools/bake/folder_swap.h"
#include "tools/bake/scene_files.h"
#include "tools/bake/tga_write.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isSceneFile(const fs::path& name) {
    const std::string ext = pathText(name.extension());
    return ext == ".sng" || ext == ".tga" || name == "Textures.txt";
}

void fail(const std::string& text) {
    throw std::runtime_error(text);
}

} // namespace

void sortByTexture(ImportedScene& scene) {
    std::stable_sort(scene.triangles.begin(), scene.triangles.end(),
                     [&](const MeshTriangle& a, const MeshTriangle& b) {
                         return scene.materials[a.material].textureId <
                                scene.materials[b.material].textureId;
                     });
}

std::vector<NamedFile> importedSceneFiles(const ImportedScene& scene,
                                          const std::vector<std::array<Vec2, 3>>& lightmapUv,
                                          const std::vector<ModelTexture>& textures,
                                          const RgbImage& lightmap) {
    SceneFiles f;
    for (std::size_t t = 0; t < scene.triangles.size(); ++t) {
        const MeshTriangle& tri = scene.triangles[t];
        for (int k = 0; k < 3; ++k) {
            f.vertices.push_back({tri.p[k].x, tri.p[k].y, tri.p[k].z});
            f.normals.push_back({tri.n[k].x, tri.n[k].y, tri.n[k].z});
            f.texCoords.push_back({tri.uv[k].s, tri.uv[k].t});
            f.textureIds.push_back(scene.materials[tri.material].textureId);
            const Vec2 a = t < lightmapUv.size() ? lightmapUv[t][k] : Vec2{};
            f.texCoords2.push_back({a.s, a.t});
            f.texture2Ids.push_back(0);
        }
    }
    std::vector<NamedFile> files;
    for (auto& [name, bytes] : recordFileContents(f))
        files.push_back({std::move(name), std::move(bytes)});
    for (const ModelTexture& t : textures)
        files.push_back({t.fileName, encodeTga(t.image)});
    const std::string list = texturesList(textures);
    files.push_back({"Textures.txt", std::vector<std::uint8_t>(list.begin(), list.end())});
    files.push_back({lightmapFile, encodeTga(lightmap)});
    return files;
}

void checkSceneFolder(const std::string& folder) {
    std::error_code error;
    const fs::path target = filePath(folder);
    const fs::file_status status = fs::status(target, error);
    if (!fs::exists(status))
        return;
    if (!fs::is_directory(status))
        fail(folder + " is not a folder");
    bool empty = true, scene = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(target)) {
        empty = false;
        if (entry.path().filename() == verticesFile)
            scene = true;
        if (entry.is_directory())
            fail(folder + " holds the folder " + pathText(entry.path().filename()) +
                 ", so it is no scene folder; choose an empty or new folder");
    }
    if (!empty && !scene)
        fail(folder + " is neither empty nor a scene folder (it has no Vertices.sng); choose "
                      "an empty or new folder");
}

void writeSceneFolder(const std::string& folder, const std::vector<NamedFile>& files) {
    checkSceneFolder(folder);
    const fs::path target = fs::absolute(filePath(folder)).lexically_normal();
    const fs::path parent =
        target.has_filename() ? target.parent_path() : target.parent_path().parent_path();
    const std::string name =
        pathText((target.has_filename() ? target : target.parent_path()).filename());
    const fs::path destination = parent / filePath(name);
    fs::create_directories(parent);
    fs::path fresh;
    for (int k = 0;; ++k) {
        fresh = parent / filePath("." + name + ".new-" + std::to_string(bakeProcessId()) + "-" +
                                  std::to_string(k));
        if (fs::create_directory(fresh)) {
            hideFolder(fresh);
            break;
        }
        if (k > 100)
            fail("cannot make a new folder beside " + folder);
    }
    try {
        for (const NamedFile& file : files)
            writeBakedFile(pathText(fresh / filePath(file.name)), file.bytes);
        const bool existed = fs::exists(destination);
        if (existed)
            for (const fs::directory_entry& entry : fs::directory_iterator(destination)) {
                const fs::path leaf = entry.path().filename();
                if (isSceneFile(leaf) || !entry.is_regular_file())
                    continue;
                std::error_code linkError;
                fs::create_hard_link(entry.path(), fresh / leaf, linkError);
                if (linkError)
                    fs::copy_file(entry.path(), fresh / leaf);
            }
        const fs::path old = swapFolders(fresh, destination);
        if (!old.empty()) {
            std::error_code ignored;
            fs::remove_all(old, ignored);
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
}
