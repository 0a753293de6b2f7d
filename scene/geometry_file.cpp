#include "scene/geometry_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

GeometryFile::GeometryFile(const std::string& path) {
    // O_NONBLOCK keeps a FIFO of that name from hanging start-up; it is refused below.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        return;
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    length_ = status.st_size;
}

GeometryFile::~GeometryFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t GeometryFile::readInto(void* buffer, std::size_t capacity) {
    if (fd_ < 0)
        return 0;
    auto* next = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    // One read fills the buffer from a regular file; the loop only resumes an interrupted one.
    while (done < capacity) {
        const ssize_t got = ::pread(fd_, next + done, capacity - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}
