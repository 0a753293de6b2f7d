#include "app/model_open.h"

#include "app/bake_output.h"
#include "app/frm_main.h"
#include "app/scene_cache.h"
#include "platform/child_process.h"
#include "platform/system.h"
#include "platform/user_folders.h"
#include "platform/winapi.h"
#include "render/progress_overlay.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

constexpr int frameMilliseconds = 30; // how long a pass waits for the baker to say something

std::string fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shows the title and the stage until done() holds or the form is to end; false for the end.
bool showWhile(FrmMain& form, const std::string& title, const std::function<bool()>& done,
               const std::function<void(std::string&, int&)>& progress) {
    for (;;) {
        form.window()->pump(form);
        if (!form.loopGoesOn())
            return false;
        std::string stage;
        int percent = -1;
        progress(stage, percent);
        drawProgress(title, stage, percent, form.overlayScale());
        SwapBuffers(form.window()->hdc());
        if (done())
            return true;
    }
}

void refuse(const std::string& model, std::string reason) {
    if (reason.starts_with(model + ": "))
        reason.erase(0, model.size() + 2); // named once is enough
    std::fprintf(stderr, "quor: cannot open %s: %s\n", model.c_str(), reason.c_str());
    const std::string text = "Quor cannot open " + model + ":\n" + reason;
    MessageBoxA(nullptr, text.c_str(), "Quor", MB_OK | MB_ICONERROR);
}

// The cache's entry for the model, its lock held (after waiting for another viewer's bake);
// nothing when the cache cannot take files.
std::optional<CacheEntry> lockedEntry(FrmMain& form, const std::string& title,
                                      const std::string& key, std::unique_ptr<FileLock>& lock,
                                      bool* ended) {
    const std::string cache = userCacheFolder();
    if (cache.empty() || !makeUserFolder(cache) || !folderTakesNewFiles(cache))
        return std::nullopt;
    const CacheEntry entry = cacheEntry(cache, key);
    lock = FileLock::take(entry.lockFile, false);
    if (!lock) {
        // Another viewer bakes the same model: its scene is this one's once it is done.
        *ended = !showWhile(
            form, title,
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(frameMilliseconds));
                return (lock = FileLock::take(entry.lockFile, false)) != nullptr;
            },
            [](std::string& stage, int&) { stage = "another Quor window is baking it"; });
        if (*ended)
            return std::nullopt;
    }
    return entry;
}

bool useTemporaryFolder(ModelScene& scene) {
    scene.temporary = makeTemporaryFolder();
    scene.folder = scene.temporary.empty() ? "" : joinPath(scene.temporary, "scene");
    return !scene.folder.empty();
}

enum class Bake { done, ended, failed };

// Runs the baker on the model into the folder while the window shows how far it is; a failure's
// reason is output's last message.
Bake bake(FrmMain& form, const std::string& title, const std::string& baker,
          const std::string& model, const std::string& folder, BakeOutput& output) {
    std::string why;
    std::unique_ptr<ChildProcess> child =
        ChildProcess::start(baker, {"--import", model, "--out", folder}, &why);
    if (!child) {
        output.add("cannot start " + baker + ": " + why + "\n");
        return Bake::failed;
    }
    const bool done = showWhile(
        form, title,
        [&] {
            output.add(child->read(frameMilliseconds));
            return child->ended();
        },
        [&](std::string& stage, int& percent) {
            stage = output.stage().empty() ? "starting" : output.stage();
            percent = output.percent();
        });
    if (!done) {
        child->end(bakerEndMilliseconds);
        return Bake::ended;
    }
    for (std::string rest; !(rest = child->read(frameMilliseconds)).empty();)
        output.add(rest);
    output.add("\n"); // a last line without its end
    if (child->status() == 0 && sceneIsWhole(folder))
        return Bake::done;
    if (output.lastMessage().empty())
        output.add("the baker ended with status " + std::to_string(child->status()) + "\n");
    return Bake::failed;
}

} // namespace

std::string findBaker() {
    const std::string name = programFileName("quor-bake");
    if (const std::string beside = joinPath(executableFolder(), name); fileExists(beside))
        return beside;
    return findOnPath(name);
}

std::optional<ModelScene> openModelScene(FrmMain& form, const std::string& model, int* status) {
    *status = 1;
    const std::string title = "Baking " + fileName(model);
    const std::string baker = findBaker();
    if (baker.empty()) {
        refuse(model, "the baker, " + programFileName("quor-bake") +
                          ", is neither beside the viewer nor on PATH");
        return std::nullopt;
    }
    const std::string key = sceneKey(sceneFacts(model, baker));
    ModelScene scene;
    bool ended = false;
    std::optional<CacheEntry> entry = lockedEntry(form, title, key, scene.entry, &ended);
    if (ended) {
        *status = 0;
        return std::nullopt;
    }
    if (entry) {
        scene.folder = entry->folder;
        markOpened(*entry);
        if (sceneIsWhole(scene.folder))
            return scene;
        removeTree(scene.folder); // what a bake killed before its swap may have left
    }
    const auto noRoom = [&] {
        refuse(model, "neither the cache " + userCacheFolder() +
                          " nor the temporary folder can take its scene");
        return std::nullopt;
    };
    if (scene.folder.empty() && !useTemporaryFolder(scene))
        return noRoom();
    BakeOutput output;
    Bake outcome = bake(form, title, baker, model, scene.folder, output);
    // The baker names the folder it could not write (a full disk): a temporary folder may take
    // the scene still.
    if (outcome == Bake::failed && entry &&
        output.lastMessage().find(scene.folder) != std::string::npos) {
        removeTree(scene.folder);
        entry.reset();
        scene.entry.reset();
        if (!useTemporaryFolder(scene))
            return noRoom();
        output = BakeOutput();
        outcome = bake(form, title, baker, model, scene.folder, output);
    }
    if (outcome != Bake::done) {
        removeTree(scene.temporary);
        if (outcome == Bake::ended)
            *status = 0;
        else
            refuse(model, output.lastMessage());
        return std::nullopt;
    }
    if (entry) {
        markOpened(*entry);
        trimCache(userCacheFolder(), sceneCacheLimit, key);
    }
    return scene;
}
