/*
 * Drives a real form window through a second X connection that plays the user. SetUp opens the
 * form, then that connection, and gives the window the focus so that faked keys reach it. The
 * input helpers queue XTest requests, which may wait in the connection's buffer until it is
 * flushed.
 */
#include "tests/app/form_fixture.h"

#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

::Window findByName(Display* display, ::Window root, const char* name) {
    ::Window parent = 0, rootReturn = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        return 0;
    }
    // Searches depth first and stops at the first match; a window manager may have put the window
    // inside a frame, so the root's children alone are not enough.
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title != nullptr) {
            if (std::strcmp(title, name) == 0) {
                found = children[i];
            }
            XFree(title);
        }
        if (found == 0) {
            found = findByName(display, children[i], name);
        }
    }
    XFree(children);
    return found;
}

} // namespace

void FormTest::SetUp() {
    form_ = std::make_unique<FrmMain>();
    ASSERT_TRUE(form_->openSurface());
    user_ = XOpenDisplay(nullptr);
    ASSERT_NE(user_, nullptr);
    XSetInputFocus(user_, xWindow(), RevertToParent, CurrentTime);
    flush();
    pump();
}

void FormTest::TearDown() {
    // SetUp can stop at an assertion before the connection exists, and gtest runs TearDown all the
    // same.
    if (user_ != nullptr) {
        XCloseDisplay(user_);
    }
}

::Window FormTest::xWindow() {
    return findByName(user_, DefaultRootWindow(user_), FrmMain::caption);
}

void FormTest::key(unsigned long keysym, bool down) {
    XTestFakeKeyEvent(user_, XKeysymToKeycode(user_, keysym), down, CurrentTime);
}

void FormTest::button(int number, bool down) {
    XTestFakeButtonEvent(user_, number, down, CurrentTime);
}

void FormTest::pointerTo(int x, int y) {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // XTest moves the pointer in root coordinates: with the window's corner at (200, 100), the
    // point (50, 40) becomes (250, 140).
    XTranslateCoordinates(user_, xWindow(), DefaultRootWindow(user_), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(user_, -1, rootX, rootY, CurrentTime);
}
