// The executable's folder, paths, the existence test and ending the process.
#include "platform/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

// Small wrappers over POSIX calls for finding the program's folder, building and testing paths,
// and leaving the process. Failures come back as plain values, such as "." or PathKind::missing.
std::string executableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return ".";
        // readlink cuts a long path silently, so a completely filled buffer may be incomplete:
        // 4096 bytes read leads to another try with 8192.
        if (std::size_t(length) < buffer.size()) {
            std::string path(buffer.data(), std::size_t(length));
            const auto slash = path.rfind('/');
            if (slash == std::string::npos)
                return ".";
            // For a program directly under the root, substr would give an empty string.
            return slash == 0 ? "/" : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

PathKind pathKind(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return PathKind::missing;
    return S_ISDIR(info.st_mode) ? PathKind::folder : PathKind::other;
}

bool fileExists(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name[0] == '.')
        return false; // hidden
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// _exit runs no atexit handlers or static destructors and flushes no stdio buffers.
void endProcess(int status) {
    _exit(status);
}
