// MessageBoxA as a small modal Xlib window; see platform/winapi.h.
#pragma once

#include <cstdint>

// While a hook is set, MessageBoxA calls it instead of showing a window and returns what it
// returns. Returns the previous hook; null restores the window.
using MessageBoxHook = int (*)(const char* text, const char* caption, std::uint32_t type);
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// The box's layout in its own pixels, so that a pointer can be put on its OK button: that of a
// text of one line; each line more (a line end, or a line too long for the box) makes the box
// a line taller and puts the button a line lower.
constexpr int kMessageBoxWidth = 300;
constexpr int kMessageBoxHeight = 120;
constexpr int kMessageBoxOkX = 110; // the OK button's left, top, width and height
constexpr int kMessageBoxOkY = 80;
constexpr int kMessageBoxOkWidth = 80;
constexpr int kMessageBoxOkHeight = 26;
constexpr int kMessageBoxIconX = 20; // the error icon's bounding square
constexpr int kMessageBoxIconY = 22;
constexpr int kMessageBoxIconSize = 36;
