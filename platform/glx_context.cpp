// GDI and WGL operations over GLX: pixel formats, rendering contexts and buffer swaps.
#include "platform/device_context.h"
#include "platform/pixel_format_match.h"
#include "platform/win32.h"
#include "platform/x11_display.h"
#include "platform/x11_window.h"

#include <X11/Xutil.h>

#include <vector>

// What an HGLRC points to: allocated by wglCreateContext, freed by wglDeleteContext.
struct GlContext {
    GLXContext context;
};

namespace {

int configAttribute(Display* display, GLXFBConfig config, int attribute) {
    // The query's status is ignored, so a failure reads as 0: an absent feature or no bits, but a
    // caveat, since GLX_NONE is not 0.
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

FramebufferTraits traitsOf(Display* display, GLXFBConfig config) {
    FramebufferTraits t;
    // Null for a configuration without an X visual, which then counts as neither drawable to a
    // window nor of native depth. The caller owns the result, so both tests come before XFree.
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    t.drawsToWindow =
        visual && (configAttribute(display, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT);
    t.nativeDepth = visual && visual->depth == DefaultDepth(display, DefaultScreen(display));
    if (visual)
        XFree(visual);
    t.rgba = configAttribute(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT;
    t.doubleBuffer = configAttribute(display, config, GLX_DOUBLEBUFFER);
    t.stereo = configAttribute(display, config, GLX_STEREO);
    t.caveat = configAttribute(display, config, GLX_CONFIG_CAVEAT) != GLX_NONE;
    t.red = configAttribute(display, config, GLX_RED_SIZE);
    t.green = configAttribute(display, config, GLX_GREEN_SIZE);
    t.blue = configAttribute(display, config, GLX_BLUE_SIZE);
    t.alpha = configAttribute(display, config, GLX_ALPHA_SIZE);
    t.depth = configAttribute(display, config, GLX_DEPTH_SIZE);
    t.stencil = configAttribute(display, config, GLX_STENCIL_SIZE);
    // A pixel format descriptor gives accumulation bits as one total, so four channels of 16 bits
    // count as 64.
    t.accum = configAttribute(display, config, GLX_ACCUM_RED_SIZE) +
              configAttribute(display, config, GLX_ACCUM_GREEN_SIZE) +
              configAttribute(display, config, GLX_ACCUM_BLUE_SIZE) +
              configAttribute(display, config, GLX_ACCUM_ALPHA_SIZE);
    t.samples = configAttribute(display, config, GLX_SAMPLES);
    return t;
}

// The configuration behind a 1-based pixel format index, null when out of range.
GLXFBConfig configForFormat(int format) {
    GLXFBConfig* configs = nullptr;
    const int count = glxConfigs(&configs);
    return format >= 1 && format <= count ? configs[format - 1] : nullptr;
}

} // namespace

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
    Display* display = x11Display();
    if (!hdc || !pfd || !display)
        return 0;
    GLXFBConfig* configs = nullptr;
    const int count = glxConfigs(&configs);
    std::vector<FramebufferTraits> traits;
    traits.reserve(count);
    // One entry for each configuration, in the order of glxConfigs: the position picked from
    // traits is the index that configForFormat resolves later, so skipping or sorting entries here
    // would make SetPixelFormat take another configuration.
    for (int i = 0; i < count; ++i)
        traits.push_back(traitsOf(display, configs[i]));
    return closestPixelFormat(traits, *pfd);
}

// The X window is created only here, because its visual is fixed at creation and must suit the
// configuration. Until hdc->window is set, swapping buffers and creating a context or making one
// current all return failure.
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
    GLXFBConfig config = configForFormat(format);
    if (!hdc || !config || hdc->window)
        return false; // a window's pixel format is set once
    return createX11Window(*hdc, config);
}

BOOL SwapBuffers(HDC hdc) {
    if (!hdc || !hdc->window)
        return false;
    // GLX reports no result for a swap, so true means only that it was requested.
    glXSwapBuffers(x11Display(), hdc->window);
    return true;
}

HGLRC wglCreateContext(HDC hdc) {
    if (!hdc || !hdc->window || !hdc->config)
        return nullptr;
    // A legacy context: Mesa gives the compatibility profile, with the fixed-function pipeline.
    GLXContext context = glXCreateNewContext(x11Display(), static_cast<GLXFBConfig>(hdc->config),
                                             GLX_RGBA_TYPE, nullptr, True);
    if (!context)
        return nullptr;
    return new GlContext{context};
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
    Display* display = x11Display();
    if (!display)
        return false;
    // Two nulls release the current context. Just one null is refused below, and the context that
    // was current stays so.
    if (!hdc && !hglrc)
        return glXMakeContextCurrent(display, None, None, nullptr);
    if (!hdc || !hglrc || !hdc->window)
        return false;
    return glXMakeContextCurrent(display, hdc->window, hdc->window, hglrc->context);
}

BOOL wglDeleteContext(HGLRC hglrc) {
    if (!hglrc)
        return false;
    // GLX puts off destroying a context that is still current until it is released, but the
    // wrapper goes at once, so the handle must not be used again.
    glXDestroyContext(x11Display(), hglrc->context);
    delete hglrc;
    return true;
}
