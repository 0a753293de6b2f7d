// The X side of the window, behind plain types (see x11_device_context.h).
#pragma once

#include "platform/linux/x11_device_context.h"

#include <string>

// One window event in the viewer's terms.
struct WindowEvent {
    enum Kind {
        KeyDown,
        KeyUp,
        MouseUp,
        Resize,
        Unload,
        MouseDown,
        MouseMove,
        FocusLost,
        Keymap,
        Drop
    };
    Kind kind;
    int code = 0; // virtual-key code, or button code (1 left, 2 right, 4 middle)
    int x = 0, y = 0;
    char keymap[32] = {};  // Keymap: the keys down as the focus came in, a bit per keycode
    std::string path = {}; // Drop: the dropped file or folder
};

// True when the X display could be opened.
bool x11DisplayAvailable();

// "cannot open the X display ':1'" (the value of DISPLAY, or that it is unset) without a
// display; "the X server has no GLX extension" without GLX; else empty.
std::string x11DisplayFailure();

// Creates the hidden top-level X window for dc with the GLXFBConfig's visual.
bool createX11Window(DeviceContext& dc, void* config);

// Destroys the X window (if any); dc.window becomes 0.
void destroyX11Window(DeviceContext& dc);

// Maps the window and waits, with a bound, for its MapNotify; updates the client size.
void showX11Window(DeviceContext& dc);

// Sends every queued request to the server and waits until they are handled.
void flushX11Window(const DeviceContext& dc);

// Advertises the largest client size in WM_NORMAL_HINTS and sets the window back to it when
// it is larger now.
void setX11WindowMaxSize(DeviceContext& dc, int width, int height);

// WM_STATE is IconicState or _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
bool isX11WindowMinimized(const DeviceContext& dc);

// Takes the next pending event of the window that means something to the viewer; false when
// none is pending. Events of other windows are dropped. An Unload is the last event: the
// caller destroys the window after handling it.
bool nextX11WindowEvent(DeviceContext& dc, WindowEvent* event);

// True when a Keymap event's key map has a key down that gives the virtual-key code.
bool x11KeymapHolds(const WindowEvent& event, int virtualKey);
