// What both systems' scene folder writers read and name alike (scene_folder.cpp on Linux,
// win32_scene_folder.cpp on Windows): the baker's own files and the hidden folders.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

inline constexpr std::size_t maxListBytes = 1 << 20;
inline constexpr const char* texturesListFile = "Textures.txt";

// A name of one entry of a folder: not empty, no `.` or `..`, no separator.
bool plainName(const std::string& name);

// The files in a scene folder that a bake wrote, from its list of them (`list`), or in a folder
// from before the list, the exact scene file names and the textures its Textures.txt names.
std::set<std::string> bakersFilesOf(const std::optional<std::string>& list,
                                    const std::optional<std::string>& textures);

// `.NAME.new-PID-K`, the hidden folder of the bake that process PID runs or ran.
std::string hiddenFolderName(const std::string& name, long pid, int k);
// The PID of such a folder's name, or nothing for another name.
std::optional<long> hiddenFolderProcess(const std::string& entry, const std::string& name);

// An entry of a folder that may become a scene folder, and whether it is a folder itself.
struct FolderEntry {
    std::string name;
    bool folder = false;
};
// Refuses (std::runtime_error naming `shown`) a folder that holds folders, or that is neither
// empty nor a scene folder.
void checkSceneContents(const std::vector<FolderEntry>& entries, const std::string& shown);
