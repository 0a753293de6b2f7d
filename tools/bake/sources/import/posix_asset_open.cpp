/*
 * Opens a regular file read-only, refusing a final symbolic link; opening without blocking keeps a
 * pipe from stalling it.
 */
#include "tools/bake/sources/import/asset_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openAsset(const std::filesystem::path& real) {
    const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}
