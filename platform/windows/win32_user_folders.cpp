// The per-user folders as the shell's known folders name them.
#include "platform/user_folders.h"

#include "platform/winapi.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <string>

namespace {

// A known folder's path in the code page of the A functions (UTF-8 with the manifest); empty
// when the shell does not know it.
std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &wide)) && wide) {
        const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (size > 1) {
            path.resize(std::size_t(size));
            WideCharToMultiByte(CP_ACP, 0, wide, -1, path.data(), size, nullptr, nullptr);
            path.resize(std::size_t(size - 1));
        }
    }
    CoTaskMemFree(wide);
    return path;
}

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::string userStateFolder() {
    const std::string local = knownFolder(FOLDERID_LocalAppData);
    return local.empty() ? local : local + "\\Quor";
}

std::string userCacheFolder() {
    const std::string local = knownFolder(FOLDERID_LocalAppData);
    return local.empty() ? local : local + "\\Quor\\Cache";
}

std::string userPicturesFolder() {
    return knownFolder(FOLDERID_Pictures);
}

bool makeUserFolder(const std::string& path) {
    for (std::size_t at = 0; at < path.size(); ++at) {
        if ((path[at] == '\\' || path[at] == '/') && at > 0 && path[at - 1] != ':')
            CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryA(path.c_str(), nullptr);
    return isFolder(path);
}

bool folderTakesNewFiles(const std::string& folder) {
    static std::atomic<unsigned> count{0};
    const std::string probe = folder + (folder.ends_with('\\') ? "" : "\\") + ".quor-probe-" +
                              std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count++);
    // Removed by the system when closed, even if the process ends in between.
    const HANDLE file = CreateFileA(
        probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}
