// Full screen through the window manager, or by the window's own size where none runs.
#include "platform/linux/x11_fullscreen.h"
#include "platform/linux/x11_display.h"

#include <X11/Xatom.h>

namespace {

// _NET_WM_STATE client message actions.
constexpr long stateRemove = 0;
constexpr long stateAdd = 1;
constexpr long sourceApplication = 1;

Atom atom(const char* name) {
    return XInternAtom(x11Display(), name, False);
}

// The first item of a window-valued property, 0 when there is none.
::Window windowProperty(::Window window, Atom property) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window value = 0;
    if (XGetWindowProperty(x11Display(), window, property, 0, 1, False, XA_WINDOW, &actualType,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        value = *reinterpret_cast<const ::Window*>(data);
    if (data)
        XFree(data);
    return value;
}

// A running window manager names its check window on the root and on the check window itself
// (a stale root property left by one that has gone names a window that no longer says so),
// and lists _NET_WM_STATE_FULLSCREEN among the hints it supports.
bool windowManagerOffersFullscreen(::Window root) {
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    const ::Window wm = windowProperty(root, check);
    return wm != 0 && x11PropertyHolds(wm, check, XA_WINDOW, long(wm), true) &&
           x11PropertyHolds(root, atom("_NET_SUPPORTED"), XA_ATOM,
                            long(atom("_NET_WM_STATE_FULLSCREEN")), false);
}

void askWindowManager(const DeviceContext& dc, ::Window root, bool on) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = dc.window;
    event.xclient.message_type = atom("_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? stateAdd : stateRemove;
    event.xclient.data.l[1] = long(atom("_NET_WM_STATE_FULLSCREEN"));
    event.xclient.data.l[3] = sourceApplication;
    XSendEvent(x11Display(), root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

// Without a window manager the window's position is relative to the root. False when the
// window's or the screen's size cannot be read.
bool coverScreen(DeviceContext& dc, ::Window root) {
    Display* display = x11Display();
    ::Window parent = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XWindowAttributes screen{};
    if (!XGetGeometry(display, dc.window, &parent, &x, &y, &width, &height, &border, &depth) ||
        !XGetWindowAttributes(display, root, &screen))
        return false;
    dc.windowedX = x;
    dc.windowedY = y;
    dc.windowedWidth = int(width);
    dc.windowedHeight = int(height);
    XMoveResizeWindow(display, dc.window, 0, 0, unsigned(screen.width), unsigned(screen.height));
    XRaiseWindow(display, dc.window);
    dc.fullscreenBySize = true;
    return true;
}

void restoreWindowed(DeviceContext& dc) {
    XMoveResizeWindow(x11Display(), dc.window, dc.windowedX, dc.windowedY,
                      unsigned(dc.windowedWidth), unsigned(dc.windowedHeight));
    dc.fullscreenBySize = false;
}

} // namespace

void setX11Fullscreen(DeviceContext& dc, bool on) {
    if (!dc.window || on == dc.fullscreen)
        return;
    Display* display = x11Display();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, dc.window, &attributes))
        return;
    const ::Window root = attributes.root;
    if (dc.fullscreenBySize) {
        restoreWindowed(dc); // undone the way it was done, whatever runs now
        dc.fullscreen = false;
    } else if (windowManagerOffersFullscreen(root)) {
        askWindowManager(dc, root, on);
        dc.fullscreen = on;
    } else {
        // Leaving a window manager's full screen after it has gone leaves nothing to undo.
        dc.fullscreen = on && coverScreen(dc, root);
    }
    XFlush(display);
}

void noteX11WindowState(DeviceContext& dc) {
    if (dc.window && !dc.fullscreenBySize)
        dc.fullscreen = x11PropertyHolds(dc.window, atom("_NET_WM_STATE"), XA_ATOM,
                                         long(atom("_NET_WM_STATE_FULLSCREEN")), false);
}
