#include "app/log.h"

#include "app/log_text.h"
#include "platform/plain_file.h"
#include "platform/system.h"

#include <cerrno>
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
// written unchanged, control characters as escapes. A log that cannot be opened or written
// drops the line: the caller is in the middle of start-up and goes on. The user at a terminal
// sees every line at once.
void writeLog(const std::string& folder, std::string_view message) {
    std::string line = visibleLogText(message);
    writeOnce(STDERR_FILENO, line + "\n");
    if (folder.empty())
        return;
    const int fd = openPlainFileForAppend(joinPath(folder, logFileName));
    if (fd < 0)
        return;
    line += "\r\n";
    appendWholeLine(fd, line);
    ::close(fd);
}
