// The arena's pages: a section of the paging file (committed pages are zero) with a
// read-write view and a read-execute view, so that no page is writable and executable at once.
#include "platform/exec_pages.h"

#include "platform/winapi.h"

namespace {

bool refused(const char* what, ExecRefusal* refusal) {
    refusal->what = what;
    refusal->reason = "error " + std::to_string(GetLastError());
    return false;
}

} // namespace

bool reserveExecPages(std::size_t size, ExecPages* pages, ExecRefusal* refusal) {
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_EXECUTE_READWRITE, 0,
                                        DWORD(size), nullptr);
    if (!section)
        return refused("a section of memory", refusal);
    void* write = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, size);
    void* code =
        write ? MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_EXECUTE, 0, 0, size) : nullptr;
    if (!write)
        refused("writable memory", refusal);
    else if (!code) {
        refused("executable memory", refusal);
        UnmapViewOfFile(write);
    }
    CloseHandle(section); // the views keep the section
    if (!code)
        return false;
    pages->write = static_cast<std::uint8_t*>(write);
    pages->code = static_cast<std::uint8_t*>(code);
    return true;
}
