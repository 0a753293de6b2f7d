/*
 * Turns a texture reference written in a model into an ordered list of paths and picks the first
 * one that checkAsset calls readable. The reference's own paths come first, then images named
 * after the model. That list is walked twice: as written, then by listing each folder for a name
 * that differs only in letter case, so an exact match anywhere wins over a loose one. Every path
 * returned has passed checkAsset, those found by listing included.
 */
#include "tools/bake/sources/import/texture_find.h"
#include "tools/bake/core/file_path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// glTF references are URIs: "%20" is a space.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The last test lets an escape end the text: in "a%20" the % is at 1 and 1 + 2 < 4. A %
        // without two hex digits after it is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void addUnique(std::vector<std::string>& list, const std::string& path) {
    if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

bool sameLoosely(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool isFile(const fs::path& path) {
    // With an error code the query gives false for a path it can't examine, where the other
    // overload would throw.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The file in `folder` whose name matches `name` but for letter case.
std::string looseMatch(const fs::path& folder, const std::string& name) {
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
    // A folder that can't be opened or read further ends the loop, and so counts as having no
    // match.
    for (; !error && it != end; it.increment(error))
        if (sameLoosely(pathText(it->path().filename()), name) && isFile(it->path()))
            return pathText(it->path());
    return {};
}

} // namespace

std::vector<std::string> namesakeCandidates(const std::string& modelPath) {
    std::vector<std::string> candidates;
    const fs::path model = filePath(modelPath);
    for (const char* extension : {".png", ".jpg", ".jpeg", ".tga", ".bmp"})
        candidates.push_back(
            pathText(model.parent_path() / filePath(pathText(model.stem()) + extension)));
    return candidates;
}

std::vector<std::string> textureCandidates(const std::string& modelFolder,
                                           const std::string& reference) {
    std::vector<std::string> candidates;
    const fs::path folder = filePath(modelFolder);
    // As written first, so a file whose real name holds "%20" is still found. For
    // "..\tex\a%20b.png" in folder "m" the list is tex/a%20b.png, m/a%20b.png, tex/a b.png, m/a
    // b.png.
    for (std::string ref : {reference, percentDecoded(reference)}) {
        std::replace(ref.begin(), ref.end(), '\\', '/');
        // "C:/Users/..." is absolute on the author's machine only.
        const bool drive = ref.size() > 2 && std::isalpha(static_cast<unsigned char>(ref[0])) &&
                           ref[1] == ':' && ref[2] == '/';
        const fs::path path = filePath(ref);
        if (path.is_absolute() && !drive)
            addUnique(candidates, pathText(path));
        else if (!drive && !ref.empty())
            addUnique(candidates, pathText((folder / path).lexically_normal()));
        // A drive path adds only this one: "C:/Users/me/skin.png" is tried as skin.png beside the
        // model.
        const std::string bare = pathText(filePath(ref).filename());
        if (!bare.empty())
            addUnique(candidates, pathText(folder / filePath(bare)));
    }
    return candidates;
}

std::string findTextureFile(const AssetFolders& assets, const std::string& reference,
                            AssetAccess& refused) {
    refused = AssetAccess::missing;
    auto allowed = [&](const std::string& path) {
        const AssetAccess access = checkAsset(assets, path).access;
        // Only the first refusal other than missing is kept, and it stays set when a later
        // candidate is readable, so `refused` has a meaning only with an empty result.
        if (access != AssetAccess::readable && refused == AssetAccess::missing)
            refused = access;
        return access == AssetAccess::readable;
    };
    std::vector<std::string> candidates =
        textureCandidates(pathText(filePath(assets.modelPath).parent_path()), reference);
    for (const std::string& c : namesakeCandidates(assets.modelPath))
        addUnique(candidates, c);
    for (const std::string& c : candidates)
        if (allowed(c))
            return c;
    for (const std::string& c : candidates) {
        const fs::path path = filePath(c);
        // Folders outside are not even listed.
        if (!insideAssetTrees(assets, pathText(path.parent_path())))
            continue;
        std::string found = looseMatch(path.parent_path(), pathText(path.filename()));
        if (!found.empty() && allowed(found))
            return found;
    }
    return {};
}
