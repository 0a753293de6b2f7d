// The executable's folder, paths with '\', the existence test and ending the process.
#include "platform/system.h"

#include "platform/winapi.h"
#include "platform/windows/win32_paths.h"

#include <vector>

namespace {

// Answers questions about paths and files through the system's ANSI calls. The executable's folder
// comes from a buffer-growing reader whose result is cut at the last separator; joining adds a
// separator only where one is lacking. The existence tests query attributes afresh on each call
// and keep no state.
constexpr DWORD kLongestPath = 32767;

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

std::string readWholeText(const FillBuffer& fill) {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD capacity = DWORD(buffer.size());
        const DWORD length = fill(buffer.data(), capacity);
        if (length == 0)
            return {};
        // A length equal to the capacity means the text was cut, so only a smaller one is
        // accepted.
        if (length < capacity)
            return std::string(buffer.data(), length);
        // Capacities double from 261 to 33408; if that is still too small, the reader gives up.
        if (capacity > kLongestPath)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string folderOfPath(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && !isSeparator(path[end - 1]))
        --end;
    if (end == 0)
        return ".";
    const std::string folder = path.substr(0, end - 1);
    // "C:\x" would be cut to "C:", which means the drive's current folder, so the separator is
    // kept; "C:\a\b" simply gives "C:\a".
    if (folder.empty() || (folder.size() == 2 && folder[1] == ':'))
        return path.substr(0, end); // "\" or "C:\"
    return folder;
}

std::string executableFolder() {
    const std::string path = readWholeText(
        [](char* buffer, DWORD capacity) { return GetModuleFileNameA(nullptr, buffer, capacity); });
    return path.empty() ? "." : folderOfPath(path);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && isSeparator(folder.back()))
        return folder + name;
    return folder + '\\' + name;
}

PathKind pathKind(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::folder : PathKind::other;
}

// Stricter than pathKind: a hidden or system file counts as absent here, while pathKind reports it
// as other.
bool fileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    return (attributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

void endProcess(int status) {
    ExitProcess(UINT(status));
}
