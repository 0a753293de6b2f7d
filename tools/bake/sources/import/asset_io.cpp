/*
 * Gives Assimp read access to the files a model refers to, subject to checkAsset. Both Exists and
 * Open go through check, which also records refusals, so a file is reported even if the importer
 * only asks whether it exists.
 */
#include "tools/bake/sources/import/asset_io.h"
#include "tools/bake/core/file_path.h"

#include <assimp/DefaultIOStream.h>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace {

// DefaultIOStream over a file this system opened itself.
struct FileStream : Assimp::DefaultIOStream {
    FileStream(std::FILE* file, const std::string& name) : DefaultIOStream(file, name) {}
};

} // namespace

AssetIOSystem::AssetIOSystem(AssetFolders assets) : assets_(std::move(assets)) {}

// Refusals are told apart by resolved path, so two spellings of one file give one entry, under the
// first spelling. Missing files are not recorded.
AssetCheck AssetIOSystem::check(const char* path) const {
    AssetCheck checked = checkAsset(assets_, path ? path : "");
    if ((checked.access == AssetAccess::outside || checked.access == AssetAccess::notRegular) &&
        std::find(refusedFiles_.begin(), refusedFiles_.end(), checked.real) ==
            refusedFiles_.end()) {
        refusedFiles_.push_back(checked.real);
        refused_.push_back({assetReference(assets_, path), checked.access});
    }
    return checked;
}

bool AssetIOSystem::Exists(const char* path) const {
    return check(path).access == AssetAccess::readable;
}

Assimp::IOStream* AssetIOSystem::Open(const char* path, const char* mode) {
    // Reading only: nothing a model names is ever written.
    if (!mode || std::strpbrk(mode, "wa+"))
        return nullptr;
    const AssetCheck checked = check(path);
    if (checked.access != AssetAccess::readable)
        return nullptr;
    // Opens the resolved path that was checked, not the name as given.
    const int fd = openAsset(checked.real);
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (!file) {
        // Until fdopen succeeds the descriptor is still ours to close; afterwards the stream owns
        // it.
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return new FileStream(file, pathText(checked.real));
}
