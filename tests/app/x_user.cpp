/*
 * Plays the user over a separate X connection: the constructor opens the display, searches the
 * window tree for the caption and focuses the match, and the input methods then send XTest events
 * or window requests to it. found() must be true before those methods are called, as they use the
 * display and window unchecked. Requests may wait in Xlib's buffer until sync() pushes them
 * through. answerPopup() shares none of this state and works on its own connection and thread.
 */
#include "tests/app/x_user.h"

#include "platform/x11_display.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstring>

// The window also stays 0 when the connection fails, so found() covers both cases.
struct XUser::Impl {
    Display* display = nullptr;
    ::Window window = 0;
};

namespace {

::Window findByName(Display* display, ::Window root, const char* name) {
    ::Window parent = 0, rootReturn = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title != nullptr) {
            if (std::strcmp(title, name) == 0) {
                found = children[i];
            }
            XFree(title);
        }
        // A window manager may put the client window inside a frame, so looking at the root's
        // direct children is not enough. The search goes depth first and stops at the first match.
        if (found == 0) {
            found = findByName(display, children[i], name);
        }
    }
    XFree(children);
    return found;
}

// True once another client holds the keyboard grab.
bool keyboardTaken(Display* d) {
    // Tries the grab itself to learn who holds it. A grab that succeeds is released at once, so
    // that the popup can still take the keyboard.
    const int result =
        XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabKeyboard(d, CurrentTime);
    }
    // Without this the release could sit in Xlib's buffer while the caller sleeps, and block the
    // popup's own grab.
    XSync(d, False);
    return result == AlreadyGrabbed;
}

} // namespace

XUser::XUser(const char* caption) : impl_(std::make_unique<Impl>()) {
    impl_->display = XOpenDisplay(nullptr);
    if (impl_->display == nullptr) {
        return;
    }
    impl_->window = findByName(impl_->display, DefaultRootWindow(impl_->display), caption);
    if (impl_->window != 0) {
        XSetInputFocus(impl_->display, impl_->window, RevertToParent, CurrentTime);
    }
}

XUser::~XUser() {
    if (impl_->display != nullptr) {
        XCloseDisplay(impl_->display);
    }
}

bool XUser::found() const { return impl_->window != 0; }

// XTest presses physical keys, so the keysym picks only a keycode; a modifier such as Shift needs
// its own call.
void XUser::key(unsigned long keysym, bool down) {
    XTestFakeKeyEvent(impl_->display, XKeysymToKeycode(impl_->display, keysym), down,
                      CurrentTime);
}

void XUser::button(int number, bool down) {
    XTestFakeButtonEvent(impl_->display, number, down, CurrentTime);
}

void XUser::pointerTo(int x, int y) {
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // XTest wants root coordinates. The -1 below means the screen the pointer is on.
    XTranslateCoordinates(impl_->display, impl_->window, DefaultRootWindow(impl_->display), x, y,
                          &rootX, &rootY, &child);
    XTestFakeMotionEvent(impl_->display, -1, rootX, rootY, CurrentTime);
}

void XUser::setWmState(long state) {
    const Atom wmState = XInternAtom(impl_->display, "WM_STATE", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits. The second value
    // is the icon window, here none.
    const long value[2] = {state, 0};
    XChangeProperty(impl_->display, impl_->window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
}

void XUser::resizeWindow(int width, int height) {
    XResizeWindow(impl_->display, impl_->window, width, height);
}

void XUser::sync() {
    // The order matters: the first round trip makes the server process this connection's requests,
    // and the second then brings the resulting events to the viewer's connection ahead of its
    // reply.
    XSync(impl_->display, False);
    XSync(x11Display(), False);
}

// The caller has to join the returned thread. After ten seconds the keys are typed even if no
// popup came, so the thread does not wait forever.
std::thread XUser::answerPopup(std::vector<unsigned long> keysyms) {
    return std::thread([keysyms] {
        Display* d = XOpenDisplay(nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!keyboardTaken(d) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (unsigned long k : keysyms) {
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, CurrentTime);
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), False, CurrentTime);
        }
        XSync(d, False);
        XCloseDisplay(d);
    });
}
