/*
 * Opens the default X display, creates a 16 by 16 window that is never mapped, and makes a GLX
 * context current on it, so GL calls on the constructing thread have a target. The handles live in
 * State; the destructor releases them in reverse order of creation, with the display last.
 */
#include "tests/scene/gl_test_context.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdexcept>

struct GlTestContext::State {
    Display* display = nullptr;
    Colormap colormap = 0;
    Window window = 0;
    GLXContext context = nullptr;
};

GlTestContext::GlTestContext() : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.display = XOpenDisplay(nullptr);
    if (!s.display)
        throw std::runtime_error("no X display");
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(s.display, DefaultScreen(s.display), attributes);
    if (!visual)
        throw std::runtime_error("no GLX visual");
    const ::Window root = RootWindow(s.display, visual->screen);
    // The window needs a colormap of its own visual, since that visual may differ from the root
    // window's.
    s.colormap = XCreateColormap(s.display, root, visual->visual, AllocNone);
    XSetWindowAttributes set{};
    set.colormap = s.colormap;
    s.window = XCreateWindow(s.display, root, 0, 0, 16, 16, 0, visual->depth, InputOutput,
                             visual->visual, CWColormap, &set);
    s.context = glXCreateContext(s.display, visual, nullptr, True);
    XFree(visual);
    if (!s.context || !glXMakeCurrent(s.display, s.window, s.context))
        throw std::runtime_error("no GLX context");
}

GlTestContext::~GlTestContext() {
    State& s = *state_;
    // Released first: a context that is still current is not destroyed until it stops being so.
    glXMakeCurrent(s.display, None, nullptr);
    glXDestroyContext(s.display, s.context);
    XDestroyWindow(s.display, s.window);
    XFreeColormap(s.display, s.colormap);
    XCloseDisplay(s.display);
}
