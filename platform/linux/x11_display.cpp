// The process's one X connection and its framebuffer configurations.
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_top_level.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Xlib's default handler ends the process on any protocol error; a window that the window
// manager destroyed first, or a grab that is refused, must not end the viewer.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

Display* openDisplay() {
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    XSetErrorHandler(ignoreXError);
    // A held key gives repeated KeyPress and a single KeyRelease.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    return display;
}

} // namespace

Display* x11Display() {
    static Display* const display = openDisplay();
    return display;
}

std::string x11DisplayFailure() {
    Display* display = x11Display();
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return "cannot open the X display: DISPLAY is not set";
        return std::string("cannot open the X display '") + name + "'";
    }
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase))
        return "the X server has no GLX extension";
    return {};
}

int glxConfigs(GLXFBConfig** configs) {
    struct ConfigList {
        GLXFBConfig* list = nullptr;
        int count = 0;
    };
    static const ConfigList cached = [] {
        ConfigList result;
        if (Display* display = x11Display())
            result.list = glXGetFBConfigs(display, DefaultScreen(display), &result.count);
        if (!result.list)
            result.count = 0;
        return result;
    }();
    *configs = cached.list;
    return cached.count;
}

bool x11PropertyHolds(::Window window, Atom property, Atom type, long value, bool firstOnly) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x11Display(), window, property, 0, 1024, False, type, &actualType,
                           &format, &count, &after, &data) != Success)
        return false;
    bool found = false;
    if (data && format == 32) {
        const auto* items = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < (firstOnly ? std::min(count, 1UL) : count); ++i)
            found = found || items[i] == value;
    }
    if (data)
        XFree(data);
    return found;
}
