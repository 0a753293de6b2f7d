// The arena's pages: a shared memory object mapped read-write and read-execute.
#include "platform/exec_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Maps one memory object twice, so that bytes stored through pages->write appear at pages->code
// without any mapping being both writable and executable. Each failing step reports through
// refused, which must run before another call can change errno. *pages is filled only on success.
bool refused(const char* what, ExecRefusal* refusal) {
    refusal->what = what;
    refusal->reason = std::strerror(errno);
    return false;
}

} // namespace

bool reserveExecPages(std::size_t size, ExecPages* pages, ExecRefusal* refusal) {
    const int fd = memfd_create("quor-thunks", MFD_CLOEXEC);
    if (fd < 0)
        return refused("a shared memory object", refusal);
    // Both start as MAP_FAILED, so the test of code after close catches a failure at any earlier
    // step.
    void* write = MAP_FAILED;
    void* code = MAP_FAILED;
    if (ftruncate(fd, off_t(size)) != 0) {
        refused("a shared memory object", refusal);
    } else if ((write = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) ==
               MAP_FAILED) {
        refused("writable memory", refusal);
    } else if ((code = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_SHARED, fd, 0)) ==
               MAP_FAILED) {
        refused("executable memory", refusal);
        munmap(write, size);
    }
    close(fd); // the mappings keep the object
    if (code == MAP_FAILED)
        return false;
    pages->write = static_cast<std::uint8_t*>(write);
    pages->code = static_cast<std::uint8_t*>(code);
    return true;
}
