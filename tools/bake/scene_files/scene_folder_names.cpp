/*
 * Decides by name alone which entries of a scene folder belong to the baker, and builds and reads
 * back the names of hidden bake folders. Nothing here touches the disk: callers pass in file texts
 * and entry lists and act on the answers, so a name wrongly accepted here can get a user's file
 * removed.
 */
#include "tools/bake/scene_files/scene_folder_names.h"

#include "scene/file_names.h"
#include "scene/scene_settings.h"
#include "tools/bake/scene_files/scene_folder.h"

#include <stdexcept>

namespace {

// A last line without a newline still counts; lines that plainName refuses, empty ones included,
// are skipped silently.
void addLines(std::set<std::string>& names, const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (plainName(line))
            names.insert(line);
        start = end + 1;
    }
}

} // namespace

bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::set<std::string> bakersFilesOf(const std::optional<std::string>& list,
                                    const std::optional<std::string>& textures) {
    // The list does not name itself, so it is added here; otherwise the old list would be carried
    // over as a user's file.
    std::set<std::string> ours{bakedFilesList};
    if (list) {
        // A list that is present, even an empty one, settles the matter: the fixed scene names
        // below are then not assumed.
        addLines(ours, *list);
        return ours;
    }
    ours.insert(sceneFiles.begin(), sceneFiles.end());
    ours.insert(texturesListFile);
    ours.insert(sceneSettingsFile);
    if (textures)
        addLines(ours, *textures);
    return ours;
}

std::string hiddenFolderName(const std::string& name, long pid, int k) {
    return "." + name + ".new-" + std::to_string(pid) + "-" + std::to_string(k);
}

std::optional<long> hiddenFolderProcess(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".new-";
    if (!entry.starts_with(prefix))
        return std::nullopt;
    const std::string rest = entry.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    const auto digits = [](const std::string& s) {
        // At most nine digits, so std::stol cannot overflow a 32-bit long.
        return !s.empty() && s.size() < 10 &&
               s.find_first_not_of("0123456789") == std::string::npos;
    };
    // With name "yard", ".yard.new-412-3" leaves "412-3" and gives 412; "412-3-1" is refused, as
    // "3-1" is not all digits.
    if (dash == std::string::npos || !digits(rest.substr(0, dash)) ||
        !digits(rest.substr(dash + 1)))
        return std::nullopt;
    const long pid = std::stol(rest.substr(0, dash));
    return pid > 0 ? std::optional<long>(pid) : std::nullopt;
}

void checkSceneContents(const std::vector<FolderEntry>& entries, const std::string& shown) {
    bool scene = false;
    for (const FolderEntry& entry : entries) {
        // Either file marks a scene, so a folder holding just the list passes.
        scene = scene || entry.name == verticesFile || entry.name == bakedFilesList;
        if (entry.folder)
            throw std::runtime_error(shown + " holds the folder " + entry.name +
                                     ", so it is no scene folder; choose an empty or new folder");
    }
    if (!entries.empty() && !scene)
        throw std::runtime_error(shown + " is neither empty nor a scene folder (it has no "
                                         "Vertices.sng); choose an empty or new folder");
}
