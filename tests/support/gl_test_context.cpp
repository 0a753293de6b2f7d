/*
 * Gives tests a shown window with a GL context current on it, made with the pixel format the
 * application requests. The constructor runs Impl::open() and, when a step fails, prints the
 * reason and drops the context, so ok() needs to look at nothing else. Callers check ok() before
 * they draw or read pixels.
 */
#include "tests/support/gl_test_context.h"

#include "app/pixel_format.h"
#include "platform/winapi.h"
#include "platform/window.h"
#include "tests/support/x11_window_shown.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

// The tests drive the context, not the window: what the window reports is of no interest.
class IgnoredEvents final : public WindowEvents {
  public:
    void onKeyDown(int) override {}
    void onKeyUp(int) override {}
    void onMouseUp(int, int, int) override {}
    void onMouseDown(int, int, int) override {}
    void onMouseMove(int, int) override {}
    void onResize() override {}
    void onUnload() override {}
    void onFocusLost() override {}
};

} // namespace

struct GlTestContext::Impl {
    // The destructor deletes the context in its body, before impl_ and with it this window go
    // away.
    std::unique_ptr<Window> window;
    HGLRC context = nullptr;

    // The window, shown at its size, and the context current on it; the reason when not.
    const char* open();
};

// Returns null on success. The pixel format has to be set before the context is created from the
// same device context. A failure after that leaves the context in place for the constructor to
// delete.
const char* GlTestContext::Impl::open() {
    window = Window::create("Quor (GL test)", width, height);
    if (!window)
        return "no X display";
    const HDC hdc = window->hdc();
    const PIXELFORMATDESCRIPTOR pfd = requestedPixelFormat();
    const int format = ChoosePixelFormat(hdc, &pfd);
    if (format == 0)
        return "no pixel format matches the request";
    if (!SetPixelFormat(hdc, format, &pfd))
        return "the window could not be given its pixel format";
    context = wglCreateContext(hdc);
    if (!context)
        return "no context";
    if (!wglMakeCurrent(hdc, context))
        return "the context could not be made current";
    IgnoredEvents events;
    window->show(events);
    // show() waits for the window with a bound of its own but does not say whether it came.
    if (!isX11WindowShown(hdc))
        return "the window was not shown";
    if (window->clientWidth() != width || window->clientHeight() != height)
        return "the window was not given its size";
    return nullptr;
}

GlTestContext::GlTestContext() : impl_(std::make_unique<Impl>()) {
    if (const char* failure = impl_->open()) {
        std::fprintf(stderr, "GL test context: %s\n", failure);
        // A window that never appeared or has the wrong size fails after the context was made, and
        // ok() would report true if it stayed. It is released from the thread before it is
        // deleted.
        if (impl_->context) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(impl_->context);
            impl_->context = nullptr;
        }
        return;
    }
    glViewport(0, 0, width, height);
}

GlTestContext::~GlTestContext() {
    if (impl_->context) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(impl_->context);
    }
}

bool GlTestContext::ok() const {
    return impl_->context != nullptr;
}

bool GlTestContext::makeCurrent() {
    return impl_->context && wglMakeCurrent(impl_->window->hdc(), impl_->context);
}

bool GlTestContext::release() {
    // Leaves the calling thread without a current context, so that makeCurrent() can then take it
    // up on another.
    return wglMakeCurrent(nullptr, nullptr);
}

void GlTestContext::swap() {
    if (impl_->context)
        SwapBuffers(impl_->window->hdc());
}

std::array<std::uint8_t, 3> GlTestContext::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> rgba{};
    // Reads what was drawn but not yet shown, so call it before swap(), after which the back
    // buffer's contents are undefined. y counts from the bottom, as GL has it.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return {rgba[0], rgba[1], rgba[2]};
}
