/*
 * Reads the beginning of a file into a string, looping because one read may return fewer bytes
 * than asked, until the buffer is full or the file ends.
 */
#include "scene/file_start.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileStart readFileStart(const std::string& path, std::size_t maxBytes) {
    FileStart start;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        start.error = errno;
        return start;
    }
    start.text.assign(maxBytes + 1, '\0');
    std::size_t done = 0;
    while (done < start.text.size()) {
        const ssize_t got = ::read(fd, start.text.data() + done, start.text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            start.error = errno;
            break;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    ::close(fd);
    // A failed read discards the bytes already received, so an error never comes with partial
    // text.
    start.text.resize(start.error ? 0 : done);
    return start;
}
