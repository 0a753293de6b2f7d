// GDI and WGL operations over GLX: pixel formats, rendering contexts and buffer swaps.
#include "platform/linux/glx_pixel_format_match.h"
#include "platform/linux/glx_server_configs.h"
#include "platform/linux/x11_device_context.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_top_level.h"
#include "platform/winapi.h"

#include <X11/Xutil.h>

#include <vector>

struct GlContext {
    GLXContext context;
};

namespace {

// The 1-based index among the GL library's configurations of the one with this id; 0 when the
// library does not offer it. One lookup by id, then a search of the list it already holds.
int formatWithId(Display* display, int id) {
    const int wanted[] = {GLX_FBCONFIG_ID, id, None};
    int found = 0;
    GLXFBConfig* match = glXChooseFBConfig(display, DefaultScreen(display), wanted, &found);
    if (!match)
        return 0;
    GLXFBConfig* configs = nullptr;
    const int count = glxConfigs(&configs);
    int format = 0;
    for (int i = 0; i < count && found > 0 && format == 0; ++i)
        if (configs[i] == match[0])
            format = i + 1;
    XFree(match);
    return format;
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
    // Ranked from the server's description of every configuration; the closest that the GL
    // library offers too is the one chosen, in the library's numbering.
    const std::vector<ServerFbConfig> server = serverFbConfigs(display, DefaultScreen(display));
    std::vector<FramebufferTraits> traits;
    traits.reserve(server.size());
    for (const ServerFbConfig& c : server)
        traits.push_back(c.traits);
    for (int best; (best = closestPixelFormat(traits, *pfd)) != 0;) {
        if (const int format = formatWithId(display, server[best - 1].id))
            return format;
        traits[best - 1].drawsToWindow = false; // not offered: rank the rest
    }
    return 0;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
    GLXFBConfig config = configForFormat(format);
    if (!hdc || !config || hdc->window)
        return false; // a window's pixel format is set once
    return createX11Window(*hdc, config);
}

BOOL SwapBuffers(HDC hdc) {
    if (!hdc || !hdc->window)
        return false;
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
    if (!hdc && !hglrc)
        return glXMakeContextCurrent(display, None, None, nullptr);
    if (!hdc || !hglrc || !hdc->window)
        return false;
    return glXMakeContextCurrent(display, hdc->window, hdc->window, hglrc->context);
}

BOOL wglDeleteContext(HGLRC hglrc) {
    if (!hglrc)
        return false;
    glXDestroyContext(x11Display(), hglrc->context);
    delete hglrc;
    return true;
}
