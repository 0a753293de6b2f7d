// The executable's own resources, from its resource section.
#include "platform/resources.h"

#include "platform/winapi.h"

#include <string>

// Finds a resource in the running executable and returns its bytes in place, or an empty span if
// it is absent. The views are copied because FindResourceA needs terminated strings; the caller
// frees nothing.
std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) {
    const std::string typeText(type), nameText(name);
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, nameText.c_str(), typeText.c_str());
    if (!info)
        return {};
    HGLOBAL loaded = LoadResource(module, info);
    const DWORD size = SizeofResource(module, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return {};
    return {static_cast<const std::uint8_t*>(data), size};
}
