// The per-user folders by the XDG rules, over the process's environment and files.
#include "platform/user_folders.h"

#include "platform/linux/posix_xdg_folders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace {

// Supplies the process's environment, account record and files to the XDG path rules, and does the
// folder work on disk. Each folder query works out the home folder anew and passes it on; an empty
// result means that no folder could be named, and makeUserFolder() refuses such a path.
const char* fromEnvironment(const char* name) {
    return std::getenv(name);
}

std::string accountHome() {
    const passwd* account = getpwuid(getuid());
    return account && account->pw_dir ? account->pw_dir : "";
}

std::string home() {
    return homeFolder(fromEnvironment, accountHome());
}

// The text of a small regular file; nothing when it cannot be read.
std::optional<std::string> readSmallFile(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO; the type is then checked on the descriptor
    // itself.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < (1 << 20)) {
        std::string bytes;
        std::vector<char> buffer(4096);
        ssize_t got = 0;
        while ((got = read(fd, buffer.data(), buffer.size())) > 0 || (got < 0 && errno == EINTR))
            if (got > 0)
                bytes.append(buffer.data(), std::size_t(got));
        // Zero is the end of the file. After a read error got is negative and the partial text is
        // dropped, so half a file is never parsed.
        if (got == 0)
            text = std::move(bytes);
    }
    close(fd);
    return text;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string userStateFolder() {
    return xdgStateFolder(fromEnvironment, home());
}

std::string userCacheFolder() {
    return xdgCacheFolder(fromEnvironment, home());
}

// Read here, not run: xdg-user-dir is a shell script that sources the file.
std::string userPicturesFolder() {
    const std::string homePath = home();
    const std::string file = userDirsFile(fromEnvironment, homePath);
    return xdgPicturesFolder(file.empty() ? std::nullopt : readSmallFile(file), homePath);
}

bool makeUserFolder(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    // Makes each parent before its child: /a/b gives /a, then /a/b. The search starts at 1 to pass
    // over the root, and npos makes substr() take the whole path for the last round.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir() reports for a plain file at the name, so the end result is
    // checked to be a folder.
    return isFolder(path);
}

bool folderTakesNewFiles(const std::string& folder) {
    static std::atomic<unsigned> count{0};
    // The process id and the counter keep probes of different processes and threads apart, and
    // O_EXCL makes a name already present count as failure instead of opening it.
    const std::string probe = (folder.empty() || folder.back() != '/' ? folder + "/" : folder) +
                              ".quor-probe-" + std::to_string(getpid()) + "-" +
                              std::to_string(count++);
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}
