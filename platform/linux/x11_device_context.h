// The device context: what the window, the GLX code and the popup menu share about the one
// window. Free of X headers, because Xlib's global `Window` type and the viewer's `Window`
// class cannot meet in one source file.
#pragma once

#include <string>

struct DeviceContext {
    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    int dpi = 96;               // the display's pixels per inch that the window was measured in
    unsigned long window = 0;   // the X window, made by SetPixelFormat; 0 again once destroyed
    unsigned long colormap = 0; // for the configuration's visual
    void* config = nullptr;     // the GLXFBConfig the window was made with
    bool shown = false;         // the first MapNotify has been seen
    bool mapped = false;        // cleared by UnmapNotify, e.g. while minimized
    int maxClientWidth = 0;     // the largest client size accepted; 0 for no limit
    int maxClientHeight = 0;
    unsigned long dropSource = 0; // the window of a drag over this one (XDND), 0 for none

    // Full screen: as last asked, or as the window manager last said; without a window
    // manager the window was moved over the screen and goes back to the windowed rectangle.
    bool fullscreen = false;
    bool fullscreenBySize = false;
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
};
