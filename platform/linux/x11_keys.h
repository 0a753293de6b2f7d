// Keysyms to Windows virtual-key codes.
#pragma once

#include <X11/Xlib.h>

// The virtual-key code (1-255) of a keysym, 0 for a key that has none. Letters give the
// same code in either case, so the shift state plays no part.
int virtualKeyFromKeysym(KeySym keysym);

// The virtual-key code of a key event: the key's unshifted keysym, except that keypad keys
// give their digit keysyms while NumLock is on.
int virtualKeyFromEvent(Display* display, const XKeyEvent& event);

// True when the keyboard's key map (32 bytes, a bit for each keycode, as in KeymapNotify)
// has a key down that gives the virtual-key code, with NumLock on or off.
bool keymapHoldsVirtualKey(Display* display, const char* keymap, int virtualKey);
