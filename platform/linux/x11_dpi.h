// The display's pixels per inch as the desktop sets it: the Xft.dpi resource, else the
// screen's reported size, else 96.
#pragma once

#include <string_view>

// Pixels per inch that a window may be measured in; other values are nonsense.
constexpr int kLeastDpi = 48;
constexpr int kMostDpi = 480;

// The DPI a resource value gives ("144", " 96.0 "), rounded; 0 when it is no number in range.
int dpiFromResourceValue(std::string_view value);

// The Xft.dpi setting of a resource database string (RESOURCE_MANAGER), as Xft itself looks it
// up; 0 when there is none or it makes no sense.
int xftDpi(const char* resources);

// The DPI of a screen so many pixels and millimetres wide; 0 when its size makes no sense.
int screenSizeDpi(int widthPixels, int widthMillimetres);

// The first of Xft.dpi, the screen size and 96 that makes sense.
int chooseDpi(const char* resources, int widthPixels, int widthMillimetres);

// The X display's DPI (96 without a display).
int x11DisplayDpi();
