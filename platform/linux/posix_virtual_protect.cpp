// VirtualProtect over mprotect: the whole pages that hold the bytes change together.
//
// mprotect does not tell the previous protection, so it is read from /proc/self/maps. The
// program's own code pages change protection only through here (binding the entry table writes
// over them), so their protections are read once and then kept up to date; other pages are
// looked up in the map each time.
#include "platform/virtual_protect.h"
#include "platform/winapi.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern "C" char __executable_start[]; // the linker's bounds of the program's code
extern "C" char etext[];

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
        return false;
    }
}

std::uint32_t fromPermissions(const char perms[4]) {
    const bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
    if (x)
        return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
    if (w)
        return PAGE_READWRITE;
    return r ? PAGE_READONLY : PAGE_NOACCESS;
}

std::uintptr_t pageSize() {
    static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Calls each(from, to, protection) for every mapping of the process, in address order; false
// when the map cannot be read.
template <class Each> bool forEachMapping(Each each) {
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return false;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        std::uintmax_t from = 0, to = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%jx-%jx %4s", &from, &to, perms) == 3 &&
            !each(static_cast<std::uintptr_t>(from), static_cast<std::uintptr_t>(to),
                  fromPermissions(perms)))
            break;
    }
    std::fclose(maps);
    return true;
}

// The protections of the program's own code pages, one per page; empty until first read.
class CodePages {
  public:
    CodePages()
        : first_(reinterpret_cast<std::uintptr_t>(__executable_start) & ~(pageSize() - 1)),
          end_((reinterpret_cast<std::uintptr_t>(etext) + pageSize() - 1) & ~(pageSize() - 1)) {}

    bool holds(std::uintptr_t page) const { return first_ <= page && page < end_; }

    // The protection of a page that holds() names; false when the map cannot be read.
    bool protection(std::uintptr_t page, std::uint32_t* protection) {
        if (protections_.empty() && !read())
            return false;
        *protection = protections_[(page - first_) / pageSize()];
        return true;
    }

    // Records a change made to the pages [from, to).
    void changed(std::uintptr_t from, std::uintptr_t to, std::uint32_t protection) {
        if (protections_.empty())
            return; // read whole when first needed
        for (std::uintptr_t page = from; page < to; page += pageSize())
            if (holds(page))
                protections_[(page - first_) / pageSize()] = protection;
    }

  private:
    bool read() {
        std::vector<std::uint32_t> found((end_ - first_) / pageSize(), PAGE_NOACCESS);
        const bool ok =
            forEachMapping([&](std::uintptr_t from, std::uintptr_t to, std::uint32_t protection) {
                for (std::uintptr_t page = from; page < to && page < end_; page += pageSize())
                    if (holds(page))
                        found[(page - first_) / pageSize()] = protection;
                return from < end_;
            });
        if (ok)
            protections_ = std::move(found);
        return ok;
    }

    std::uintptr_t first_, end_;
    std::vector<std::uint32_t> protections_;
};

CodePages& codePages() {
    static CodePages pages;
    return pages;
}

// The protection of the page that holds address; false when the memory map cannot be read (no
// free file descriptor, no /proc).
bool readPageProtection(const void* address, std::uint32_t* protection) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    *protection = PAGE_NOACCESS;
    return forEachMapping([&](std::uintptr_t from, std::uintptr_t to, std::uint32_t found) {
        if (from <= at && at < to) {
            *protection = found;
            return false;
        }
        return true;
    });
}

} // namespace

std::uint32_t pageProtection(const void* address) {
    std::uint32_t protection = PAGE_NOACCESS;
    readPageProtection(address, &protection);
    return protection;
}

// Fails, changing nothing, when the previous protection cannot be told: a caller that restores
// it afterwards would otherwise take the pages' access away.
BOOL VirtualProtect(void* address, std::size_t size, DWORD newProtect, DWORD* oldProtect) {
    int prot = 0;
    if (!toProt(newProtect, &prot) || size == 0)
        return 0;
    const std::uintptr_t page = pageSize();
    const auto first = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(address) + size + page - 1) & ~(page - 1);
    CodePages& code = codePages();
    std::uint32_t previous = PAGE_NOACCESS;
    const bool known = code.holds(first) ? code.protection(first, &previous)
                                         : readPageProtection(address, &previous);
    if (!known || mprotect(reinterpret_cast<void*>(first), end - first, prot) != 0)
        return 0;
    code.changed(first, end, newProtect);
    if (oldProtect)
        *oldProtect = previous;
    return 1;
}
