/*
 * Decides which files a model may have read, and words the messages about the rest. assetFolders
 * resolves the model and the allowed trees once; checkAsset resolves each path asked for and
 * compares it with them, so links and ".." are judged by where they lead. openAsset takes such a
 * resolved path and tests the file again once it is open. The functions that build messages work
 * on the spelling alone and touch no disk.
 */
#include "tools/bake/asset_paths.h"
#include "tools/bake/model_file.h"

#include <algorithm>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Compares whole path elements, so /a/bc is not below /a/b although the text begins alike. The
// tree itself counts as below.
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
    // The weak form accepts a model that does not exist. For a model reached by a link, the tree
    // added next is the folder of the link's target.
    assets.model = fs::weakly_canonical(fs::absolute(modelPath, error), error);
    assets.trees.push_back(fs::weakly_canonical(assets.model.parent_path(), error));
    if (!extraTree.empty()) {
        if (!fs::is_directory(extraTree, error))
            throw ImportError("--assets " + extraTree + ": not a folder");
        assets.trees.push_back(fs::canonical(extraTree, error));
    }
    return assets;
}

AssetCheck checkAsset(const AssetFolders& assets, const std::string& path) {
    AssetCheck check;
    std::error_code error;
    check.real = fs::canonical(path, error);
    // A folder is no file to read: missing, as the importer's guesses at a name often are.
    if (error || fs::is_directory(check.real, error)) {
        check.real.clear();
        return check;
    }
    // Place is judged before kind, so a FIFO outside the trees is reported as outside.
    if (check.real != assets.model && !inside(assets, check.real))
        check.access = AssetAccess::outside;
    else if (!fs::is_regular_file(check.real, error))
        check.access = AssetAccess::notRegular;
    else
        check.access = AssetAccess::readable;
    return check;
}

int openAsset(const fs::path& real) {
    const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    // Tests the descriptor and not the path, so the file tested is the one that will be read. On
    // success the caller owns the descriptor and must close it.
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool insideAssetTrees(const AssetFolders& assets, const std::string& path) {
    std::error_code error;
    // An empty path stands for the current folder. Folders count here, unlike in checkAsset.
    const fs::path real = fs::canonical(path.empty() ? "." : path, error);
    return !error && inside(assets, real);
}

std::string assetReference(const AssetFolders& assets, const std::string& path) {
    const std::string folder = fs::path(assets.modelPath).parent_path().string();
    std::string reference = path;
    // For the model a/b/m.obj, a/b/tex/w.png becomes tex/w.png; a/bc.png stays whole, as no
    // separator follows the folder.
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
    for (unsigned char c : reference) {
        // A newline is shown as \x0a, keeping the message on one line. The unsigned type lets
        // UTF-8 bytes from 0x80 up pass unchanged.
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
    return "warning: " + fs::path(assets.modelPath).filename().string() + " " +
           assetRefusal(reference, access);
}
