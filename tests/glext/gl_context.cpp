/*
 * Opens a 64 by 64 X window with a GLX window and context for it and ties all three to the
 * object's lifetime. The constructor fills Impl step by step and returns early when there is no
 * display or no configuration, so a member still null or zero tells the destructor to pass over
 * it. ok() looks at the context alone, and makeCurrent() does nothing without one, while release()
 * needs only the display.
 */
#include "gl_context.h"

#include "platform/x11_display.h"

struct GlContext::Impl {
    Display* display = nullptr;
    Window window = 0;
    GLXWindow glxWindow = 0;
    GLXContext context = nullptr;
};

GlContext::GlContext() : impl_(std::make_unique<Impl>()) {
    Impl& g = *impl_;
    g.display = x11Display();
    if (!g.display)
        return;
    const int screen = DefaultScreen(g.display);
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              GLX_RED_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              16,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(g.display, screen, attributes, &count);
    if (!configs || count == 0)
        return;
    XVisualInfo* visual = glXGetVisualFromFBConfig(g.display, configs[0]);
    // The chosen visual may differ from the root window's, and a window needs a colormap of its
    // own visual, or the server answers BadMatch.
    XSetWindowAttributes wa{};
    wa.colormap =
        XCreateColormap(g.display, RootWindow(g.display, screen), visual->visual, AllocNone);
    g.window = XCreateWindow(g.display, RootWindow(g.display, screen), 0, 0, 64, 64, 0,
                             visual->depth, InputOutput, visual->visual, CWColormap, &wa);
    XFree(visual);
    g.glxWindow = glXCreateWindow(g.display, configs[0], g.window, nullptr);
    g.context = glXCreateNewContext(g.display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    makeCurrent();
}

GlContext::~GlContext() {
    Impl& g = *impl_;
    if (!g.display)
        return;
    // GLX puts off destroying a context that is still current, so it is let go first.
    release();
    if (g.context)
        glXDestroyContext(g.display, g.context);
    if (g.glxWindow)
        glXDestroyWindow(g.display, g.glxWindow);
    if (g.window)
        XDestroyWindow(g.display, g.window);
    // Xlib buffers requests; this sends them and waits until the server has handled them.
    XSync(g.display, False);
}

bool GlContext::ok() const {
    return impl_->context != nullptr;
}

void GlContext::makeCurrent() {
    if (impl_->context)
        glXMakeContextCurrent(impl_->display, impl_->glxWindow, impl_->glxWindow, impl_->context);
}

void GlContext::release() {
    if (impl_->display)
        glXMakeContextCurrent(impl_->display, None, None, nullptr);
}
