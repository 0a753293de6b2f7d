// Page protection for VirtualProtect, in the PAGE_* values of platform/win32.h.
#pragma once

#include <cstdint>

// The protection of the page that holds address, from the process's memory map;
// PAGE_NOACCESS when no mapping holds it or the map cannot be read.
std::uint32_t pageProtection(const void* address);

// The same, false when the memory map cannot be read (no free file descriptor, no /proc).
bool readPageProtection(const void* address, std::uint32_t* protection);
