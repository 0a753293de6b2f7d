/*
 * Takes a path's last extension, drops its dot and lowers its letters, so "Model.FBX" gives "fbx"
 * and a name without one gives nothing.
 */
#include "tools/bake/sources/import/file_kind.h"
#include "tools/bake/core/file_path.h"

#include <algorithm>
#include <cctype>

std::string fileKind(const std::string& path) {
    std::string extension = pathText(filePath(path).extension());
    if (!extension.empty())
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
