// A scene folder on disk (scene_folder.cpp on Linux, win32_scene_folder.cpp on Windows): DIR
// resolved once to the real folder, checked before the bake, and written into a hidden folder
// beside it that is swapped in whole (on Windows in two renames). The folder keeps a list of
// the files the baker wrote, so that only those are ever replaced or removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NamedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The list of the baker's own files in a scene folder, one name a line.
inline constexpr const char* bakedFilesList = ".quor-bake-files";

// DIR as the kernel sees it: every check and write goes through `parent` and `name`; messages
// name `shown`, the user's own text.
struct SceneFolder {
    std::string shown;
    std::string parent; // canonical, links followed
    std::string name;   // the real folder's entry in parent
};

// Resolves DIR, refuses it (std::runtime_error with the user's path and the system's reason)
// when it may not become a scene folder or cannot be written: a file, a folder of other
// things, a missing parent, no permission, a read-only or full file system. Then removes the
// hidden folders beside it that killed bakes left.
SceneFolder prepareSceneFolder(const std::string& path);

// Writes the files into a new folder beside the target and swaps it in: on failure or on
// SIGINT, SIGTERM or SIGHUP (Windows: Ctrl+C, Ctrl+Break, the console closed) nothing is left
// and a scene already there stays as it was. The old folder's mode and owner (Windows: its
// access rules) and every file the baker did not write carry over.
void writeSceneFolder(const SceneFolder& folder, const std::vector<NamedFile>& files);
