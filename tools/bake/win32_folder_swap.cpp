#include "tools/bake/file_path.h"
#include "tools/bake/folder_swap.h"

#include <stdexcept>
#include <string>

#include <windows.h>

namespace {

std::string systemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n ? std::string(text, n) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

[[noreturn]] void fail(const std::filesystem::path& destination, DWORD code) {
    throw std::runtime_error("cannot swap the new scene into " + pathText(destination) + ": " +
                             systemMessage(code));
}

} // namespace

long bakeProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

void hideFolder(const std::filesystem::path& fresh) {
    SetFileAttributesW(fresh.c_str(), FILE_ATTRIBUTE_HIDDEN);
}

std::filesystem::path swapFolders(const std::filesystem::path& fresh,
                                  const std::filesystem::path& destination) {
    // Windows cannot exchange two names: the old folder steps aside to a hidden name, then the
    // new one takes its place. Each rename is atomic, but between the two DIR is missing for a
    // moment; a failure of the second puts the old folder back.
    const DWORD shown = GetFileAttributesW(destination.c_str());
    std::filesystem::path aside;
    if (shown != INVALID_FILE_ATTRIBUTES) {
        aside = fresh;
        aside += L"-old";
        if (!MoveFileExW(destination.c_str(), aside.c_str(), 0))
            fail(destination, GetLastError());
    }
    if (!MoveFileExW(fresh.c_str(), destination.c_str(), 0)) {
        const DWORD code = GetLastError();
        if (!aside.empty())
            MoveFileExW(aside.c_str(), destination.c_str(), 0);
        fail(destination, code);
    }
    // The new folder keeps the old one's attributes (a new one none of its own).
    const DWORD keep = shown != INVALID_FILE_ATTRIBUTES ? shown : FILE_ATTRIBUTE_NORMAL;
    SetFileAttributesW(destination.c_str(), (keep & ~FILE_ATTRIBUTE_DIRECTORY)
                                                ? keep & ~FILE_ATTRIBUTE_DIRECTORY
                                                : FILE_ATTRIBUTE_NORMAL);
    return aside;
}
