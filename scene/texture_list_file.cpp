// Reading Textures.txt from the scene folder.
#include "platform/system.h"
#include "scene/file_start.h"
#include "scene/texture_list.h"

#include <algorithm>
#include <cstring>

namespace {

// Every list of 256 names fits: a byte-order mark, and each name with its CR LF.
constexpr std::size_t maxListBytes = 3 + maxBaseTextures * (maxTextureNameBytes + 2);

} // namespace

TextureList readTextureList(const std::string& folder) {
    const std::string path = joinPath(folder, "Textures.txt");
    if (!fileExists(path))
        return standardTextureList();
    FileStart file = readFileStart(path, maxListBytes);
    if (file.error)
        return {{}, {path + ": cannot be read: " + std::strerror(file.error)}};
    const bool complete = file.text.size() <= maxListBytes;
    file.text.resize(std::min(file.text.size(), maxListBytes));
    return parseTextureList(file.text, path, complete);
}
