#include "tools/bake/asset_io.h"

#include <assimp/DefaultIOStream.h>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// DefaultIOStream over a file this system opened itself.
struct FileStream : Assimp::DefaultIOStream {
    FileStream(std::FILE* file, const std::string& name) : DefaultIOStream(file, name) {}
};

} // namespace

AssetIOSystem::AssetIOSystem(AssetFolders assets) : assets_(std::move(assets)) {}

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
    // Opened as checked: no link followed, and a FIFO swapped in does not block the open.
    const int fd = ::open(checked.real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    std::FILE* file = nullptr;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !(file = ::fdopen(fd, "rb"))) {
        ::close(fd);
        return nullptr;
    }
    return new FileStream(file, checked.real.string());
}
