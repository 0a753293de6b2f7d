#include "app/log.h"

#include "platform/system.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes all of text, or gives up at the first error (a full disk drops the rest of the line).
void writeAll(int fd, const std::string& text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

// Strings hold bytes; a folder path with non-ASCII characters is already UTF-8 on Linux and is
// written unchanged. A log that cannot be opened or written drops the line: the caller is in the
// middle of start-up and goes on.
void writeLog(const std::string& folder, std::string_view message) {
    const std::string path = joinPath(folder, "Log.txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    std::string line(message);
    line += "\r\n";
    writeAll(fd, line);
    ::close(fd);
}
