// The arena's pages: a section of the paging file (committed pages are zero) with a
// read-write view and a read-execute view, so that no page is writable and executable at once.
#include "platform/exec_pages.h"

#include "platform/winapi.h"

#include <cstdio>

namespace {

void sayRefused(const char* what) {
    std::fprintf(stderr,
                 "quor: the system refused %s for the call thunks (error %lu); calls through "
                 "them are skipped\n",
                 what, static_cast<unsigned long>(GetLastError()));
}

} // namespace

bool reserveExecPages(std::size_t size, ExecPages* pages) {
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_EXECUTE_READWRITE, 0,
                                        DWORD(size), nullptr);
    if (!section) {
        sayRefused("a section of memory");
        return false;
    }
    void* write = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, size);
    void* code =
        write ? MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_EXECUTE, 0, 0, size) : nullptr;
    if (!write)
        sayRefused("writable memory");
    else if (!code) {
        sayRefused("executable memory");
        UnmapViewOfFile(write);
    }
    CloseHandle(section); // the views keep the section
    if (!code)
        return false;
    pages->write = static_cast<std::uint8_t*>(write);
    pages->code = static_cast<std::uint8_t*>(code);
    return true;
}
