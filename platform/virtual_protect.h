// Page protection for VirtualProtect, in the PAGE_* values of platform/winapi.h.
#pragma once

#include <cstdint>

// The protection of the page that holds address, as the system tells it (Linux: the process's
// memory map); PAGE_NOACCESS when no mapping holds it or the map cannot be read.
std::uint32_t pageProtection(const void* address);
