// The lock as flock(): held by the open file, so it goes with the process.
#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct FileLock::Impl {
    int fd = -1;
};

namespace {

// The lock was taken on the file that the path still names: one removed meanwhile (by whoever
// held it before) locks nothing that others will see.
bool stillNamed(int fd, const std::string& path) {
    struct stat held {
    }, named{};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

std::unique_ptr<FileLock> FileLock::take(const std::string& path, bool wait) {
    for (;;) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return nullptr;
        int taken = 0;
        while ((taken = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
        }
        if (taken == 0 && stillNamed(fd, path)) {
            std::unique_ptr<FileLock> lock(new FileLock());
            lock->impl_ = std::make_unique<Impl>(Impl{fd});
            return lock;
        }
        close(fd);
        if (taken != 0)
            return nullptr;
    }
}

FileLock::~FileLock() {
    close(impl_->fd);
}
