// The protection of a page, as the system reports it.
#include "platform/virtual_protect.h"

#include "platform/winapi.h"

std::uint32_t pageProtection(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(address, &info, sizeof info) == 0 || info.State != MEM_COMMIT)
        return PAGE_NOACCESS;
    return info.Protect & 0xFF; // without the guard and caching modifiers
}
