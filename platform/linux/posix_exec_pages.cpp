// The arena's pages: a shared memory object mapped read-write and read-execute.
#include "platform/exec_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void sayRefused(const char* what) {
    std::fprintf(stderr,
                 "quor: the system refused %s for the call thunks (%s); calls through "
                 "them are skipped\n",
                 what, std::strerror(errno));
}

} // namespace

bool reserveExecPages(std::size_t size, ExecPages* pages) {
    const int fd = memfd_create("quor-thunks", MFD_CLOEXEC);
    if (fd < 0) {
        sayRefused("a shared memory object");
        return false;
    }
    void* write = MAP_FAILED;
    void* code = MAP_FAILED;
    if (ftruncate(fd, off_t(size)) != 0) {
        sayRefused("a shared memory object");
    } else if ((write = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) ==
               MAP_FAILED) {
        sayRefused("writable memory");
    } else if ((code = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_SHARED, fd, 0)) ==
               MAP_FAILED) {
        sayRefused("executable memory");
        munmap(write, size);
    }
    close(fd); // the mappings keep the object
    if (code == MAP_FAILED)
        return false;
    pages->write = static_cast<std::uint8_t*>(write);
    pages->code = static_cast<std::uint8_t*>(code);
    return true;
}
