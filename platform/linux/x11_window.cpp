// The viewer's window: the device context it owns and the pump that reports its events.
#include "platform/window.h"

#include "platform/held_keys.h"
#include "platform/linux/x11_device_context.h"
#include "platform/linux/x11_dpi.h"
#include "platform/linux/x11_fullscreen.h"
#include "platform/linux/x11_top_level.h"
#include "platform/window_size.h"

// Keeps one window's state in a DeviceContext, which the methods read or pass to the X11
// functions, and turns pending X events into WindowEvents calls. create() only fills in the
// caption, dpi and client size, so exists() is false and show() does nothing until dc.window is
// set. pump() also tracks the held keys, so that releases missed while the focus was elsewhere can
// still be reported. After a close the window is destroyed, but the object and its device context
// stay until the destructor.
struct Window::Impl {
    DeviceContext dc;
    HeldKeys held; // reported down and not up yet
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
    destroyX11Window(impl_->dc);
}

std::string displayFailure() {
    return x11DisplayFailure();
}

std::unique_ptr<Window> Window::create(const std::string& caption, int clientWidth,
                                       int clientHeight) {
    // Null means that no display could be opened; displayFailure() gives the reason as text.
    if (!x11DisplayAvailable())
        return nullptr;
    std::unique_ptr<Window> window(new Window());
    DeviceContext& dc = window->impl_->dc;
    dc.caption = caption;
    dc.dpi = x11DisplayDpi();
    // The dpi must be set first: the requested size is converted with it before it becomes the
    // client size.
    const ClientSize size = clientSizeAtDpi(clientWidth, clientHeight, dc.dpi);
    dc.clientWidth = size.width;
    dc.clientHeight = size.height;
    return window;
}

HDC Window::hdc() const {
    // The handle points into impl_, so it stays the same for the Window's life and must not be
    // used after it.
    return &impl_->dc;
}

void Window::show(WindowEvents& events) {
    if (!impl_->dc.window || impl_->dc.shown)
        return;
    showX11Window(impl_->dc);
    events.onResize(); // the first resize happens while the window is shown
}

void Window::repaint() {
    flushX11Window(impl_->dc);
}

int Window::clientWidth() const {
    return impl_->dc.clientWidth;
}

int Window::clientHeight() const {
    return impl_->dc.clientHeight;
}

int Window::dpi() const {
    return impl_->dc.dpi;
}

bool Window::isMinimized() const {
    return isX11WindowMinimized(impl_->dc);
}

bool Window::exists() const {
    return impl_->dc.window != 0;
}

void Window::setFullscreen(bool on) {
    setX11Fullscreen(impl_->dc, on);
}

bool Window::isFullscreen() const {
    return impl_->dc.fullscreen;
}

void Window::setMaxClientSize(int width, int height) {
    setX11WindowMaxSize(impl_->dc, width, height);
}

void Window::pump(WindowEvents& events) {
    WindowEvent event{};
    while (nextX11WindowEvent(impl_->dc, &event)) {
        switch (event.kind) {
        case WindowEvent::KeyDown:
            impl_->held.press(event.code);
            events.onKeyDown(event.code);
            break;
        case WindowEvent::KeyUp:
            impl_->held.release(event.code);
            events.onKeyUp(event.code);
            break;
        case WindowEvent::MouseUp:
            events.onMouseUp(event.code, event.x, event.y);
            break;
        case WindowEvent::MouseDown:
            events.onMouseDown(event.code, event.x, event.y);
            break;
        case WindowEvent::MouseMove:
            events.onMouseMove(event.x, event.y);
            break;
        case WindowEvent::Resize:
            events.onResize();
            break;
        case WindowEvent::FocusLost:
            impl_->held.clear();
            events.onFocusLost();
            break;
        case WindowEvent::Keymap:
            // A key let go while the key-ups went elsewhere is up now.
            impl_->held.reconcile([&](int key) { return x11KeymapHolds(event, key); },
                                  [&](int key) { events.onKeyUp(key); });
            break;
        case WindowEvent::Drop:
            events.onDrop(event.path);
            break;
        case WindowEvent::Unload:
            events.onUnload();
            destroyX11Window(impl_->dc); // nothing of the window is reported after a close
            return;
        }
    }
}
