// The program's icon: the lit courtyard seen from above a corner of its wall, rendered from the
// baked scene at 16, 32 and 48 pixels.
#pragma once

#include "tools/bake/sources/courtyard/bake_scene.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int iconSizes[] = {16, 32, 48};
// The picture Explorer shows in its large views; only the Windows icon file holds it.
inline constexpr int largeIconSize = 256;

// A square RGB picture of the given size, first row at the top.
RgbImage renderIcon(const BakedScene& baked, int size);

// The PNG file of a picture whose first row is its top (8-bit RGB, stored deflate blocks).
std::vector<std::uint8_t> encodePng(const RgbImage& topDown);

// _NET_WM_ICON's words for the pictures, as 32-bit little-endian values: per picture its width,
// its height, then one 0xAARRGGBB word per pixel, top row first.
std::vector<std::uint8_t> encodeWindowIcon(const std::vector<RgbImage>& topDown);

// The Windows icon file of the pictures, in the order given: one 32-bit DIB entry per picture
// (opaque colour rows bottom-up as BGRA, then an all-clear AND mask), but a PNG entry for a
// picture of 256 pixels.
std::vector<std::uint8_t> encodeIco(const std::vector<RgbImage>& topDown);

// Writes quor-16.png, quor-32.png, quor-48.png, quor-icon.argb (the window's icon words) and
// quor.ico (the Windows program's icon, with the 256-pixel picture too) into the folder.
void writeIcons(const BakedScene& baked, const std::string& folder);
