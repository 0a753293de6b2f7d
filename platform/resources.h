// The executable's named custom resources, whose bytes resources/ holds: embedded by the
// assembler on Linux (resources/embedded.h), the resource section (windres) on Windows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The whole resource of the given type and name, empty when there is none. The type "GLEXT"
// holds the entry-point name lists "ARB", "EXT" and "WGLEXT"; "ICON" "WINDOW" (Linux) the
// window's icon as _NET_WM_ICON words (32-bit width, height, then 0xAARRGGBB pixels, per picture).
std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name);
