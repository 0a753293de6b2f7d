// Plain files through CreateFile on the name itself (FILE_FLAG_OPEN_REPARSE_POINT) and the
// opened file's attributes.
#include "platform/plain_file.h"

#include "platform/winapi.h"

#include <fcntl.h>
#include <io.h>

namespace {

// Opens a file for appending, or judges a name, and turns down links, folders and devices: one of
// these attribute bits is enough to refuse.
constexpr DWORD notPlain =
    FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;

} // namespace

int openPlainFileForAppend(const std::string& path) {
    const HANDLE file = CreateFileA(
        path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    BY_HANDLE_FILE_INFORMATION info{};
    // The opened handle is asked, not the name, so the answer holds for the very file that will be
    // written even if the name is changed meanwhile.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & notPlain) != 0) {
        CloseHandle(file);
        return -1;
    }
    // Binary: the caller writes its own line ends.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_APPEND | _O_BINARY);
    // On success the descriptor owns the handle and closing it closes both; only on failure is the
    // handle still ours to close.
    if (fd < 0)
        CloseHandle(file);
    return fd;
}

bool isPlainFileOrMissing(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Other errors, such as denied access, leave the name's state unknown and count as not
        // plain.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return (attributes & notPlain) == 0;
}
