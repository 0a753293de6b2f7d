#include "app/log.h"

#include "platform/system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One write of the whole text, tried again only when a signal interrupts it before it starts.
ssize_t writeOnce(int fd, const std::string& text) {
    ssize_t written = 0;
    do {
        written = ::write(fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    return written;
}

// Opens Log.txt for appending, creating it when missing; -1 for anything but a regular file.
// Never waits: a FIFO without a reader fails to open, one with a reader is refused after it.
int openLogFile(const std::string& path) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Appends the line with one write; a short write (a full disk, a size limit) is cut off again,
// so that the file only ever holds whole lines.
void appendWholeLine(int fd, const std::string& line) {
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        return;
    const ssize_t written = writeOnce(fd, line);
    if (written > 0 && static_cast<std::size_t>(written) < line.size()) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, before.st_size); // nothing else to try
    }
}

} // namespace

// Strings hold bytes; a folder path with non-ASCII characters is already UTF-8 on Linux and is
// written unchanged. A log that cannot be opened or written drops the line: the caller is in the
// middle of start-up and goes on. The user at a terminal sees every line at once.
void writeLog(const std::string& folder, std::string_view message) {
    std::string line(message);
    writeOnce(STDERR_FILENO, line + "\n");
    if (folder.empty())
        return;
    const int fd = openLogFile(joinPath(folder, "Log.txt"));
    if (fd < 0)
        return;
    line += "\r\n";
    appendWholeLine(fd, line);
    ::close(fd);
}
