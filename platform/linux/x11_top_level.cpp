// The viewer's top-level X window: creation, showing, state and event translation.
#include "platform/linux/x11_top_level.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_drop.h"
#include "platform/linux/x11_fullscreen.h"
#include "platform/linux/x11_keys.h"
#include "platform/resources.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr long windowEventMask =
    KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
    StructureNotifyMask | ExposureMask | FocusChangeMask | PropertyChangeMask | KeymapStateMask;

// How long show() waits for the window to be mapped.
constexpr auto mapTimeout = std::chrono::seconds(5);

Atom atom(const char* name) {
    return XInternAtom(x11Display(), name, False);
}

// Button codes of the mouse-up event: left 1, right 2, middle 4; 0 for the others.
int buttonCode(unsigned int button) {
    switch (button) {
    case Button1:
        return 1;
    case Button2:
        return 4;
    case Button3:
        return 2;
    default:
        return 0;
    }
}

// WM_NAME and WM_ICON_NAME in the ICCCM encoding, _NET_WM_NAME and _NET_WM_ICON_NAME as UTF-8.
void setCaption(Display* display, ::Window window, const std::string& caption) {
    char* text = const_cast<char*>(caption.c_str());
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(display, &text, 1, XStdICCTextStyle, &property) >= 0) {
        XSetWMName(display, window, &property);
        XSetWMIconName(display, window, &property);
        XFree(property.value);
    }
    const Atom utf8 = atom("UTF8_STRING");
    const auto* bytes = reinterpret_cast<const unsigned char*>(caption.data());
    XChangeProperty(display, window, atom("_NET_WM_NAME"), utf8, 8, PropModeReplace, bytes,
                    int(caption.size()));
    XChangeProperty(display, window, atom("_NET_WM_ICON_NAME"), utf8, 8, PropModeReplace, bytes,
                    int(caption.size()));
}

// A normal, sizable top-level window that the window manager places and may close.
void setWindowManagerHints(Display* display, ::Window window) {
    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint | StateHint;
    wmHints->input = True;
    wmHints->initial_state = NormalState;
    XSizeHints* sizeHints = XAllocSizeHints();
    sizeHints->flags = PMinSize;
    sizeHints->min_width = 1;
    sizeHints->min_height = 1;
    XClassHint* classHint = XAllocClassHint();
    char name[] = "quor";
    char className[] = "Quor";
    classHint->res_name = name;
    classHint->res_class = className;
    XSetWMProperties(display, window, nullptr, nullptr, nullptr, 0, sizeHints, wmHints, classHint);
    XFree(classHint);
    XFree(sizeHints);
    XFree(wmHints);

    // A close box that asks first, and a window manager that asks whether the viewer is alive.
    Atom protocols[] = {atom("WM_DELETE_WINDOW"), atom("_NET_WM_PING")};
    XSetWMProtocols(display, window, protocols, 2);
    const Atom normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(display, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&normal), 1);
    const long pid = getpid();
    XChangeProperty(display, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

// _NET_WM_ICON from the embedded icon words; Xlib takes format-32 items as longs.
void setIcon(Display* display, ::Window window) {
    const auto bytes = findResource("ICON", "WINDOW");
    std::vector<long> items(bytes.size() / 4);
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::uint32_t word = 0;
        std::memcpy(&word, &bytes[4 * i], 4);
        items[i] = long(word);
    }
    XChangeProperty(display, window, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
}

// A window manager's _NET_WM_PING goes back to the root window unchanged but for its window.
bool answerPing(Display* display, const XClientMessageEvent& message) {
    if (message.message_type != atom("WM_PROTOCOLS") || message.format != 32 ||
        Atom(message.data.l[0]) != atom("_NET_WM_PING"))
        return false;
    XEvent reply{};
    reply.xclient = message;
    reply.xclient.window = DefaultRootWindow(display);
    XSendEvent(display, reply.xclient.window, False,
               SubstructureNotifyMask | SubstructureRedirectMask, &reply);
    XFlush(display);
    return true;
}

// Waits for the window's MapNotify, leaving every other event queued; false on time-out.
bool waitForMapNotify(Display* display, ::Window window) {
    const auto deadline = std::chrono::steady_clock::now() + mapTimeout;
    XEvent event;
    for (;;) {
        XFlush(display);
        if (XCheckTypedWindowEvent(display, window, MapNotify, &event))
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, int(left.count())) > 0)
            XEventsQueued(display, QueuedAfterReading);
    }
}

} // namespace

bool createX11Window(DeviceContext& dc, void* config) {
    Display* display = x11Display();
    const auto fbConfig = static_cast<GLXFBConfig>(config);
    XVisualInfo* visual = display ? glXGetVisualFromFBConfig(display, fbConfig) : nullptr;
    if (!visual)
        return false;
    const ::Window root = RootWindow(display, visual->screen);
    dc.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = dc.colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    attributes.event_mask = windowEventMask;
    const unsigned width = unsigned(std::max(dc.clientWidth, 1));
    const unsigned height = unsigned(std::max(dc.clientHeight, 1));
    dc.window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                              visual->visual,
                              CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    XFree(visual);
    dc.config = config;
    setCaption(display, dc.window, dc.caption);
    setWindowManagerHints(display, dc.window);
    advertiseX11Drop(display, dc.window);
    setIcon(display, dc.window);
    XFlush(display);
    return dc.window != 0;
}

void destroyX11Window(DeviceContext& dc) {
    Display* display = x11Display();
    if (dc.window)
        XDestroyWindow(display, dc.window);
    if (dc.colormap)
        XFreeColormap(display, dc.colormap);
    dc.window = 0;
    dc.colormap = 0;
    XFlush(display);
}

void showX11Window(DeviceContext& dc) {
    Display* display = x11Display();
    if (!dc.window)
        return;
    XMapRaised(display, dc.window);
    waitForMapNotify(display, dc.window);
    dc.shown = true;
    dc.mapped = true;
    // A shown window takes the keyboard, as on the desktop; a window manager may refuse.
    XSetInputFocus(display, dc.window, RevertToParent, CurrentTime);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, dc.window, &root, &x, &y, &width, &height, &border, &depth)) {
        dc.clientWidth = int(width);
        dc.clientHeight = int(height);
    }
}

void flushX11Window(const DeviceContext& dc) {
    if (dc.window)
        XSync(x11Display(), False);
}

void setX11WindowMaxSize(DeviceContext& dc, int width, int height) {
    dc.maxClientWidth = width;
    dc.maxClientHeight = height;
    Display* display = x11Display();
    if (!dc.window)
        return;
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    XGetWMNormalHints(display, dc.window, hints, &supplied);
    hints->flags |= PMaxSize;
    hints->max_width = width;
    hints->max_height = height;
    XSetWMNormalHints(display, dc.window, hints);
    XFree(hints);
    if (dc.clientWidth > width || dc.clientHeight > height)
        XResizeWindow(display, dc.window, unsigned(std::min(dc.clientWidth, width)),
                      unsigned(std::min(dc.clientHeight, height)));
    XFlush(display);
}

bool isX11WindowMinimized(const DeviceContext& dc) {
    if (!dc.window)
        return false;
    constexpr long iconicState = 3;
    const Atom wmState = atom("WM_STATE");
    return x11PropertyHolds(dc.window, wmState, wmState, iconicState, true) ||
           x11PropertyHolds(dc.window, atom("_NET_WM_STATE"), XA_ATOM,
                            long(atom("_NET_WM_STATE_HIDDEN")), false);
}

namespace {

struct Size {
    int width, height;
};

// The size the window may have for the one it was given: a size beyond the largest accepted is
// set back at once, so that nothing is drawn at it.
Size keepWithinMax(Display* display, const DeviceContext& dc, int width, int height) {
    const Size capped = {dc.maxClientWidth > 0 ? std::min(width, dc.maxClientWidth) : width,
                         dc.maxClientHeight > 0 ? std::min(height, dc.maxClientHeight) : height};
    if (capped.width != width || capped.height != height) {
        XResizeWindow(display, dc.window, unsigned(capped.width), unsigned(capped.height));
        XSync(display, False);
    }
    return capped;
}

// The viewer's meaning of one X event of the window; false when it has none.
bool translateEvent(Display* display, DeviceContext& dc, const XEvent& event, WindowEvent* out) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease: {
        const int key = virtualKeyFromEvent(display, event.xkey);
        *out = {event.type == KeyPress ? WindowEvent::KeyDown : WindowEvent::KeyUp, key};
        return key != 0;
    }
    case ButtonPress:
    case ButtonRelease: {
        const int button = buttonCode(event.xbutton.button);
        const auto kind = event.type == ButtonPress ? WindowEvent::MouseDown : WindowEvent::MouseUp;
        *out = {kind, button, event.xbutton.x, event.xbutton.y};
        return button != 0;
    }
    case MotionNotify: {
        *out = {WindowEvent::MouseMove, 0, event.xmotion.x, event.xmotion.y};
        return true;
    }
    case PropertyNotify: {
        if (event.xproperty.atom == atom("_NET_WM_STATE"))
            noteX11WindowState(dc);
        return false;
    }
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        const Size size = keepWithinMax(display, dc, configure.width, configure.height);
        if (size.width == dc.clientWidth && size.height == dc.clientHeight)
            return false; // moved, not resized
        dc.clientWidth = size.width;
        dc.clientHeight = size.height;
        *out = {WindowEvent::Resize};
        return true;
    }
    case FocusOut: {
        // Key-ups now go elsewhere; focus moving inside the window keeps it.
        *out = {WindowEvent::FocusLost};
        return event.xfocus.detail != NotifyInferior;
    }
    case KeymapNotify: {
        // Follows every FocusIn: the keys held as the focus came back.
        *out = {WindowEvent::Keymap};
        std::memcpy(out->keymap, event.xkeymap.key_vector, sizeof out->keymap);
        return true;
    }
    case UnmapNotify: {
        // An unmapped window (minimized, say) cannot have the keyboard either.
        dc.mapped = false;
        *out = {WindowEvent::FocusLost};
        return true;
    }
    case MapNotify: {
        // Mapped again after an unmap: the window was restored.
        const bool restored = dc.shown && !dc.mapped;
        dc.mapped = true;
        dc.shown = true;
        *out = {WindowEvent::Resize};
        return restored;
    }
    case ClientMessage: {
        const XClientMessageEvent& message = event.xclient;
        if (answerPing(display, message) || handleX11DropMessage(display, dc, message))
            return false;
        *out = {WindowEvent::Unload};
        return message.message_type == atom("WM_PROTOCOLS") && message.format == 32 &&
               Atom(message.data.l[0]) == atom("WM_DELETE_WINDOW");
    }
    case SelectionNotify: {
        *out = {WindowEvent::Drop};
        return readX11Drop(display, dc, event.xselection, &out->path) && !out->path.empty();
    }
    case DestroyNotify: {
        // Destroyed by another client: a close that did not ask first.
        dc.window = 0;
        *out = {WindowEvent::Unload};
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool nextX11WindowEvent(DeviceContext& dc, WindowEvent* event) {
    Display* display = x11Display();
    while (dc.window && XPending(display)) {
        XEvent xevent;
        XNextEvent(display, &xevent);
        // A KeymapNotify names no window of its own; only this window asks for one.
        if (xevent.xany.window != dc.window && xevent.type != KeymapNotify)
            continue; // a popup's or a message box's leftovers
        if (translateEvent(display, dc, xevent, event))
            return true;
    }
    return false;
}

bool x11KeymapHolds(const WindowEvent& event, int virtualKey) {
    return keymapHoldsVirtualKey(x11Display(), event.keymap, virtualKey);
}

bool x11DisplayAvailable() {
    return x11Display() != nullptr;
}
