/*
 * Decides which files a model may have read, and words the messages about those it may not.
 * assetFolders resolves the model's own folder and an optional extra tree once; checkAsset and
 * insideAssetTrees then resolve each path and compare it with those trees. assetReference,
 * assetRefusal and assetWarning work on text only.
 */
#include "tools/bake/sources/import/asset_paths.h"
#include "tools/bake/core/file_path.h"
#include "tools/bake/sources/import/model_file.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so /a/bc is not below /a/b, while /a/b itself is. Both paths
// must already be resolved, since a ".." would be compared as a plain name.
bool below(const fs::path& tree, const fs::path& path) {
    return std::mismatch(tree.begin(), tree.end(), path.begin(), path.end()).first == tree.end();
}

bool inside(const AssetFolders& assets, const fs::path& real) {
    return std::any_of(assets.trees.begin(), assets.trees.end(),
                       [&](const fs::path& tree) { return below(tree, real); });
}

} // namespace

AssetFolders assetFolders(const std::string& modelPath, const std::string& extraTree) {
    AssetFolders assets;
    assets.modelPath = modelPath;
    std::error_code error;
    // If the model is reached through a link, its folder is the one that holds the link's target.
    assets.model = fs::weakly_canonical(fs::absolute(filePath(modelPath), error), error);
    assets.trees.push_back(fs::weakly_canonical(assets.model.parent_path(), error));
    if (!extraTree.empty()) {
        if (!fs::is_directory(filePath(extraTree), error))
            throw ImportError("--assets " + extraTree + ": not a folder");
        assets.trees.push_back(fs::canonical(filePath(extraTree), error));
    }
    return assets;
}

AssetCheck checkAsset(const AssetFolders& assets, const std::string& path) {
    AssetCheck check;
    std::error_code error;
    // canonical follows links and fails if nothing exists there. A link within a tree that points
    // elsewhere is therefore judged by its target.
    check.real = fs::canonical(filePath(path), error);
    // A folder is no file to read: missing, as the importer's guesses at a name often are.
    if (error || fs::is_directory(check.real, error)) {
        check.real.clear();
        return check;
    }
    // Location is tested before kind, so something outside that is also no regular file is
    // reported as outside.
    if (check.real != assets.model && !inside(assets, check.real))
        check.access = AssetAccess::outside;
    else if (!fs::is_regular_file(check.real, error))
        check.access = AssetAccess::notRegular;
    else
        check.access = AssetAccess::readable;
    return check;
}

// An empty path stands for the current folder. Folders can pass here, unlike in checkAsset.
bool insideAssetTrees(const AssetFolders& assets, const std::string& path) {
    std::error_code error;
    const fs::path real = fs::canonical(filePath(path.empty() ? "." : path), error);
    return !error && inside(assets, real);
}

std::string assetReference(const AssetFolders& assets, const std::string& path) {
    const std::string folder = pathText(filePath(assets.modelPath).parent_path());
    std::string reference = path;
    if (!folder.empty() && reference.size() > folder.size() &&
        reference.compare(0, folder.size(), folder) == 0 &&
        (reference[folder.size()] == '/' || reference[folder.size()] == '\\'))
        reference.erase(0, folder.size() + 1);
    while (reference.rfind("./", 0) == 0 || reference.rfind(".\\", 0) == 0)
        reference.erase(0, 2);
    return reference;
}

std::string assetRefusal(const std::string& reference, AssetAccess access) {
    std::string shown;
    // Control characters are written as hex, so a newline in a name shows as \x0a and cannot split
    // the message. The unsigned type keeps bytes from 0x80 up, as in UTF-8, from comparing below
    // 0x20.
    for (unsigned char c : reference) {
        if (c < 0x20 || c == 0x7f) {
            const char* digits = "0123456789abcdef";
            shown += std::string("\\x") + digits[c >> 4] + digits[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return "refers to '" + shown + "'" +
           (access == AssetAccess::notRegular ? " which is no regular file: not read"
                                              : " outside its folder: not read");
}

std::string assetWarning(const AssetFolders& assets, const std::string& reference,
                         AssetAccess access) {
    return "warning: " + pathText(filePath(assets.modelPath).filename()) + " " +
           assetRefusal(reference, access);
}
