// VirtualProtect over mprotect: the whole pages that hold the bytes change together.
#include "platform/virtual_protect.h"
#include "platform/win32.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace {

// PAGE_* to PROT_*; false for a value we do not know.
bool toProt(std::uint32_t protect, int* prot) {
    switch (protect) {
    case PAGE_NOACCESS:
        *prot = PROT_NONE;
        return true;
    case PAGE_READONLY:
        *prot = PROT_READ;
        return true;
    case PAGE_READWRITE:
        *prot = PROT_READ | PROT_WRITE;
        return true;
    case PAGE_EXECUTE:
        *prot = PROT_EXEC;
        return true;
    case PAGE_EXECUTE_READ:
        *prot = PROT_READ | PROT_EXEC;
        return true;
    case PAGE_EXECUTE_READWRITE:
        *prot = PROT_READ | PROT_WRITE | PROT_EXEC;
        return true;
    default:
        // Values outside the list, including a PAGE_* value combined with another flag, are
        // refused and *prot stays unset.
        return false;
    }
}

// Reads the "rwxp" column of the memory map; the fourth character is ignored. Execute is tested
// first, then write: "r-xp" gives PAGE_EXECUTE_READ. PAGE_* has no write-only value, so "-w-p"
// gives PAGE_READWRITE.
std::uint32_t fromPermissions(const char perms[4]) {
    const bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
    if (x)
        return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
    if (w)
        return PAGE_READWRITE;
    return r ? PAGE_READONLY : PAGE_NOACCESS;
}

} // namespace

std::uint32_t pageProtection(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return PAGE_NOACCESS;
    std::uint32_t result = PAGE_NOACCESS;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        std::uintmax_t from = 0, to = 0;
        char perms[5] = {};
        // The end of a mapping is exclusive, so an address equal to it belongs to the next one.
        // The width 4 leaves room in perms for the terminator.
        if (std::sscanf(line, "%jx-%jx %4s", &from, &to, perms) == 3 && from <= at && at < to) {
            result = fromPermissions(perms);
            break;
        }
    }
    std::fclose(maps);
    return result;
}

BOOL VirtualProtect(void* address, std::size_t size, std::uint32_t newProtect,
                    std::uint32_t* oldProtect) {
    int prot = 0;
    if (!toProt(newProtect, &prot) || size == 0)
        return 0;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounds the start down and the end up to page bounds, as mprotect needs an aligned start.
    // With 4096-byte pages, 8 bytes at 0x1FFC give 0x1000 to 0x3000, so both pages change.
    const auto first = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(address) + size + page - 1) & ~(page - 1);
    // Must be read before mprotect changes it; it describes only the page that holds address, even
    // when the range covers more.
    const std::uint32_t previous = pageProtection(address);
    if (mprotect(reinterpret_cast<void*>(first), end - first, prot) != 0)
        return 0;
    if (oldProtect)
        *oldProtect = previous;
    return 1;
}
