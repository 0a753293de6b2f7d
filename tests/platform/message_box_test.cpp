// The message box as a user meets it: a window captioned "Quor" with the text, a red error
// icon and an OK button, closed by OK, Return, Escape or the close box.
#include <gtest/gtest.h>

#include "platform/linux/x11_message_box.h"
#include "platform/winapi.h"
#include "tests/support/bound.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A mapped top-level window with the name, or 0.
Window findWindow(Display* d, const char* name) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        XWindowAttributes wa;
        if (XFetchName(d, children[i], &title) && title && std::strcmp(title, name) == 0 &&
            XGetWindowAttributes(d, children[i], &wa) && wa.map_state == IsViewable)
            found = children[i];
        if (title)
            XFree(title);
    }
    if (children)
        XFree(children);
    return found;
}

bool isRed(Display* d, Window w, int x, int y) {
    XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r > 150 && g < 80 && b < 80;
}

enum class Close { okButton, returnKey, escapeKey, closeBox };

struct Observed {
    bool found = false, drawn = false;
    int width = 0, height = 0;
    bool whiteCross = false;
};

// On a connection of its own: waits (bounded) for the box to be shown and drawn, then closes it.
void drive(Close how, Observed* seen) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    Window w = 0;
    const int cx = kMessageBoxIconX + kMessageBoxIconSize / 2;
    const int cy = kMessageBoxIconY + kMessageBoxIconSize / 2;
    while (Clock::now() < deadline) {
        w = findWindow(d, "Quor");
        // The disc's edge is red; its centre is the white cross. The server may run this
        // connection's reads between the box's requests for the disc and for the cross, so
        // the wait is for both.
        seen->drawn = w && isRed(d, w, kMessageBoxIconX + 4, cy);
        seen->whiteCross = seen->drawn && !isRed(d, w, cx, cy);
        if (seen->whiteCross)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    seen->found = w != 0;
    if (!w) {
        XCloseDisplay(d);
        return;
    }
    XWindowAttributes wa;
    XGetWindowAttributes(d, w, &wa);
    seen->width = wa.width;
    seen->height = wa.height;
    switch (how) {
    case Close::okButton: {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), kMessageBoxOkX + kMessageBoxOkWidth / 2,
                              kMessageBoxOkY + kMessageBoxOkHeight / 2, &x, &y, &child);
        XTestFakeMotionEvent(d, DefaultScreen(d), x, y, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        break;
    }
    case Close::returnKey:
    case Close::escapeKey: {
        const KeyCode key = XKeysymToKeycode(d, how == Close::returnKey ? XK_Return : XK_Escape);
        XTestFakeKeyEvent(d, key, True, 0);
        XTestFakeKeyEvent(d, key, False, 0);
        break;
    }
    case Close::closeBox: { // what a window manager sends
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        break;
    }
    }
    XSync(d, False);
    XCloseDisplay(d);
}

TEST(MessageBox, showsTheBoxAndClosesTheWayAUserDoes) {
    struct Case {
        const char* what;
        Close how;
    };
    const Case cases[] = {
        {"OK button", Close::okButton},
        {"Return", Close::returnKey},
        {"Escape", Close::escapeKey},
        {"close box", Close::closeBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Observed seen;
        std::thread user(drive, c.how, &seen);
        int result = 0;
        {
            const Bound bound(std::chrono::seconds(30), std::string("a box closed by ") + c.what);
            result = MessageBoxA(nullptr, "Function entry not found", "Quor", MB_OK | MB_ICONERROR);
        }
        user.join();
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(seen.found);
        EXPECT_TRUE(seen.drawn) << "the red disc of the error icon";
        EXPECT_TRUE(seen.whiteCross);
        EXPECT_EQ(seen.width, kMessageBoxWidth);
        EXPECT_EQ(seen.height, kMessageBoxHeight);
    }
}

} // namespace
