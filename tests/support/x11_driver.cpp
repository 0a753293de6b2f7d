// The X side of the test driver.
#include "tests/support/x11_driver.h"

#include "platform/linux/x11_display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <thread>

namespace {

// The class holds its connection as void*, so that its header needs no Xlib type; each use casts
// it back here.
Display* dpy(void* display) {
    return static_cast<Display*>(display);
}

// The property's text when it is stored as 8-bit items, else an empty string. A property the
// window lacks also gives an empty string, since the call then succeeds with format 0.
std::string textProperty(Display* display, ::Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes and longer text is cut
    // there. AnyPropertyType accepts both STRING and UTF8_STRING.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (format == 8)
            text.assign(reinterpret_cast<char*>(data), count);
        // Xlib allocated the data, so it is freed whatever its format.
        XFree(data);
    }
    return text;
}

} // namespace

// XOpenDisplay gives null when no server answers. Check connected() before the other methods,
// which hand the pointer to Xlib untested.
X11Driver::X11Driver() : display_(XOpenDisplay(nullptr)) {}

X11Driver::~X11Driver() {
    if (display_)
        XCloseDisplay(dpy(display_));
}

bool X11Driver::connected() const {
    return display_ != nullptr;
}

// A window without WM_NAME gives an empty string.
std::string X11Driver::wmName(unsigned long window) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(dpy(display_), window, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

std::string X11Driver::netWmName(unsigned long window) {
    return textProperty(dpy(display_), window, XInternAtom(dpy(display_), "_NET_WM_NAME", False));
}

bool X11Driver::hasDeleteProtocol(unsigned long window) {
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(dpy(display_), window, &protocols, &count)) {
        const Atom deleteWindow = XInternAtom(dpy(display_), "WM_DELETE_WINDOW", False);
        for (int i = 0; i < count; ++i)
            found = found || protocols[i] == deleteWindow;
        XFree(protocols);
    }
    return found;
}

bool X11Driver::overrideRedirect(unsigned long window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(dpy(display_), window, &attributes) && attributes.override_redirect;
}

// The size is without the window's border. The locals start at zero, so a failed query reports 0 x
// 0.
void X11Driver::clientSize(unsigned long window, int* width, int* height) {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(dpy(display_), window, &root, &x, &y, &w, &h, &border, &depth);
    *width = int(w);
    *height = int(h);
}

void X11Driver::maxSize(unsigned long window, int* width, int* height) {
    XSizeHints hints{};
    long supplied = 0;
    // max_width and max_height mean something only when PMaxSize is set in the flags; hints may be
    // present without it.
    const bool given = XGetWMNormalHints(dpy(display_), window, &hints, &supplied) &&
                       (hints.flags & PMaxSize) != 0;
    *width = given ? hints.max_width : 0;
    *height = given ? hints.max_height : 0;
}

void X11Driver::rootPoint(unsigned long window, int x, int y, int* rootX, int* rootY) {
    ::Window child = 0;
    XTranslateCoordinates(dpy(display_), window, DefaultRootWindow(dpy(display_)), x, y, rootX,
                          rootY, &child);
}

void X11Driver::rootSize(int* width, int* height) {
    *width = DisplayWidth(dpy(display_), DefaultScreen(dpy(display_)));
    *height = DisplayHeight(dpy(display_), DefaultScreen(dpy(display_)));
}

// Fetches a 1 x 1 image from the server, so the value is what the window shows at that moment. A
// failed fetch returns all bits set, which lies outside the 0xRRGGBB range.
unsigned long X11Driver::pixel(unsigned long window, int x, int y) {
    XImage* image = XGetImage(dpy(display_), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0UL;
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value;
}

// XTEST input enters the server as if from the real keyboard, so it goes to the window with the
// focus. The keysym is turned into a keycode of the current layout, without any Shift it may need.
// XFlush only sends the request; sync() waits until the server has handled it.
void X11Driver::keyDown(unsigned long keysym) {
    XTestFakeKeyEvent(dpy(display_), XKeysymToKeycode(dpy(display_), keysym), True, 0);
    XFlush(dpy(display_));
}

void X11Driver::keyUp(unsigned long keysym) {
    XTestFakeKeyEvent(dpy(display_), XKeysymToKeycode(dpy(display_), keysym), False, 0);
    XFlush(dpy(display_));
}

void X11Driver::tapKey(unsigned long keysym) {
    keyDown(keysym);
    keyUp(keysym);
}

// The position is absolute, in root coordinates; rootPoint turns a window's point into these. The
// last argument is a delay of 0 ms.
void X11Driver::movePointer(int rootX, int rootY) {
    XTestFakeMotionEvent(dpy(display_), DefaultScreen(dpy(display_)), rootX, rootY, 0);
    XFlush(dpy(display_));
}

// The press lands wherever the pointer is, so movePointer comes first.
void X11Driver::buttonDown(int button) {
    XTestFakeButtonEvent(dpy(display_), unsigned(button), True, 0);
    XFlush(dpy(display_));
}

void X11Driver::buttonUp(int button) {
    XTestFakeButtonEvent(dpy(display_), unsigned(button), False, 0);
    XFlush(dpy(display_));
}

void X11Driver::click(int button) {
    buttonDown(button);
    buttonUp(button);
}

void X11Driver::sync() {
    // False keeps the events already queued; True would throw them away.
    XSync(dpy(display_), False);
}

void X11Driver::sendDeleteWindow(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy(display_), "WM_PROTOCOLS", False);
    // Format 32 makes the server treat the data as five 32-bit items, which Xlib holds in longs.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(dpy(display_), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events that client selected.
    XSendEvent(dpy(display_), window, False, NoEventMask, &event);
    XSync(dpy(display_), False);
}

void X11Driver::sendKeymap(unsigned long window, std::initializer_list<unsigned long> keysymsDown) {
    XEvent event{};
    event.xkeymap.type = KeymapNotify;
    event.xkeymap.window = window;
    for (const unsigned long keysym : keysymsDown) {
        const KeyCode keycode = XKeysymToKeycode(dpy(display_), keysym);
        // One bit per keycode, 32 bytes in all: keycode 38 sets bit 6 of byte 4, as 38 / 8 is 4
        // and 38 % 8 is 6.
        event.xkeymap.key_vector[keycode / 8] |= char(1 << (keycode % 8));
    }
    // Reaches only clients that selected KeymapStateMask on the window.
    XSendEvent(dpy(display_), window, False, KeymapStateMask, &event);
    XSync(dpy(display_), False);
}

void X11Driver::setWmState(unsigned long window, long state) {
    const Atom wmState = XInternAtom(dpy(display_), "WM_STATE", False);
    // Xlib takes format 32 properties as an array of long, even where long has 64 bits. The second
    // item is the icon window, here none.
    const long data[2] = {state, None};
    XChangeProperty(dpy(display_), window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), 2);
    XSync(dpy(display_), False);
}

void X11Driver::unmap(unsigned long window) {
    XUnmapWindow(dpy(display_), window);
    XSync(dpy(display_), False);
}

void X11Driver::map(unsigned long window) {
    XMapWindow(dpy(display_), window);
    XSync(dpy(display_), False);
}

void X11Driver::resize(unsigned long window, int width, int height) {
    XResizeWindow(dpy(display_), window, unsigned(width), unsigned(height));
    XSync(dpy(display_), False);
}

unsigned long X11Driver::createWindow(const std::string& name) {
    Display* display = dpy(display_);
    const ::Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 500, 40, 30, 0, 0, 0);
    XStoreName(display, window, name.c_str());
    // Selected before the window is mapped: otherwise the MapNotify could pass unseen and the wait
    // below would never end.
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    XWindowEvent(display, window, StructureNotifyMask, &event); // the first is its MapNotify
    return window;
}

// The server refuses the focus for a window that is not viewable, so the window must be mapped
// first. If it is unmapped later, the focus falls to its parent.
void X11Driver::focus(unsigned long window) {
    XSetInputFocus(dpy(display_), window, RevertToParent, CurrentTime);
    XSync(dpy(display_), False);
}

void X11Driver::destroy(unsigned long window) {
    XDestroyWindow(dpy(display_), window);
    XSync(dpy(display_), False);
}

// The hidden window is never mapped, so a window inside it can be mapped and still not be
// viewable. It is also no longer a child of the root, so findMappedWindow does not see it. The
// hidden window stays until it goes with the driver's connection.
void X11Driver::reparentIntoHidden(unsigned long window) {
    Display* display = dpy(display_);
    const ::Window hidden =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    XReparentWindow(display, window, hidden, 0, 0);
    XSync(display, False);
}

// Looks only at direct children of the root: a window that a window manager has put into a frame
// is not found. XQueryTree lists the children from bottom to top, so of several with the same name
// the lowest one is returned.
unsigned long X11Driver::findMappedWindow(const std::string& name) {
    Display* display = dpy(display_);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && wmName(children[i]) == name)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long X11Driver::waitForMappedWindow(const std::string& name, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The search comes before the deadline test, so even a timeout of 0 looks once.
        if (const unsigned long window = findMappedWindow(name))
            return window;
        if (std::chrono::steady_clock::now() > deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Polls like waitForMappedWindow. A window counts as gone once it is unmapped or reparented away
// from the root, even if it still exists.
bool X11Driver::waitUntilGone(const std::string& name, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (findMappedWindow(name)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool sharedDisplayHasDetectableAutoRepeat() {
    Bool supported = False;
    return XkbGetDetectableAutoRepeat(x11Display(), &supported) && supported;
}

void waitForSharedDisplayInput(int timeoutMs) {
    Display* display = x11Display();
    // Requests still in Xlib's buffer must go out first, or the server could not answer them while
    // poll waits.
    XFlush(display);
    // Events that Xlib has already read from the socket would not wake poll, so a queue that holds
    // some ends the wait at once.
    if (XEventsQueued(display, QueuedAlready))
        return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    // Only waits: nothing is read from the connection, and a timeout looks the same to the caller
    // as input.
    poll(&connection, 1, timeoutMs);
}

void syncSharedDisplay() {
    XSync(x11Display(), False);
}
