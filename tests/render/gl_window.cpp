/*
 * Opens an Xlib window with a GLX context and reads its pixels and GL state back. The constructor
 * runs X11::open, which returns null or the reason it stopped; after a failure X11::close releases
 * what was made and resets the handles, so the next attempt starts afresh. Swapping and reading
 * work on what open made, so they need ok() to be true first.
 */
#include "gl_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

// A handle stays null or zero until open() has made it, which is how close() knows what to
// release.
struct GlWindow::X11 {
    Display* display = nullptr;
    ::Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;

    // One attempt at the display, the shown window and the current context; the reason when
    // it fails.
    const char* open();
    void close();
};

const char* GlWindow::X11::open() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return "no display";
    }
    // GLX_RGBA and GLX_DOUBLEBUFFER stand alone, each size is followed by its least acceptable
    // value, and None ends the list.
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
        8,        GLX_DEPTH_SIZE,   24,           None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr) {
        return "no visual";
    }
    const ::Window root = RootWindow(display, visual->screen);
    // The chosen visual can differ from the root window's, and then the window needs a colormap
    // made for that same visual.
    colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes set{};
    set.colormap = colormap;
    set.event_mask = StructureNotifyMask;
    window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                           visual->visual, CWColormap | CWEventMask, &set);
    context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    if (context == nullptr) {
        return "no context";
    }
    XMapWindow(display, window);
    // Wait until the window is shown, for at most five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    XEvent event;
    // This check does not block, so the deadline is honoured; the MapNotify arrives because the
    // event mask holds StructureNotifyMask.
    while (!XCheckTypedWindowEvent(display, window, MapNotify, &event)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return "the window was not shown";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!glXMakeCurrent(display, window, context)) {
        return "the context could not be made current";
    }
    return nullptr;
}

void GlWindow::X11::close() {
    if (display == nullptr) {
        return;
    }
    if (context != nullptr) {
        // Released first, because GLX puts off destroying a context for as long as it is current.
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, context);
    }
    if (window != 0) {
        XDestroyWindow(display, window);
    }
    if (colormap != 0) {
        XFreeColormap(display, colormap);
    }
    XCloseDisplay(display);
    *this = X11{};
}

GlWindow::GlWindow() : x_(std::make_unique<X11>()) {
    // A loaded machine can refuse a connection for a moment: three tries, a little apart.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const char* failure = x_->open();
        if (failure == nullptr) {
            glViewport(0, 0, width, height);
            return;
        }
        std::fprintf(stderr, "GL window, attempt %d: %s\n", attempt, failure);
        x_->close();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

bool GlWindow::ok() const {
    // close() nulls the context after a failed attempt, so a non-null one means open() ran to its
    // end.
    return x_->context != nullptr;
}

GlWindow::~GlWindow() {
    x_->close();
}

void GlWindow::swap() {
    glXSwapBuffers(x_->display, x_->window);
}

std::array<std::uint8_t, 3> GlWindow::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> rgba{};
    // Read before swap(), which leaves the back buffer's contents undefined.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return {rgba[0], rgba[1], rgba[2]};
}

GLint glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

bool glIsOn(GLenum capability) {
    return glIsEnabled(capability) == GL_TRUE;
}

std::array<GLfloat, 16> glMatrix(GLenum name) {
    std::array<GLfloat, 16> m{};
    glGetFloatv(name, m.data());
    return m;
}
