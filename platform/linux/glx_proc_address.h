// wglGetProcAddress and the stdcall entry points it hands out; see platform/winapi.h.
#pragma once

#include "platform/winapi.h"

#include <cstddef>

// The names wglGetProcAddress knows: the 203 named entries of the entry table, then
// "glClientActiveTexture" and "wglChoosePixelFormatARB".
std::size_t knownProcNameCount();
const char* knownProcName(std::size_t index);

// While a hook is set, wglGetProcAddress returns what the hook returns for the name instead.
// Returns the previous hook; null restores the driver lookup.
using ProcAddressHook = PROC (*)(const char* name);
ProcAddressHook setProcAddressHook(ProcAddressHook hook);
