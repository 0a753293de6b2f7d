// Matching WGL pixel format attributes against GLX framebuffer configurations.
#include "platform/linux/x11_display.h"
#include "platform/pixel_format_arb.h"

#include <algorithm>
#include <vector>

namespace {

// Answers a WGL format request from the GLX configurations that glxConfigs lists.
// wglChoosePixelFormatARB passes each configuration through meets, which translates one attribute
// pair at a time with wglValue and compares the result by the rule isMinimum gives. Survivors
// become Candidates, are sorted smallest first, and go back to the caller as 1-based positions in
// that list.
int attribute(Display* display, GLXFBConfig config, int name) {
    int value = 0;
    glXGetFBConfigAttrib(display, config, name, &value);
    return value;
}

// The sizes are sort keys, read once per configuration so that the comparator makes no GLX
// queries.
struct Candidate {
    int format; // 1-based
    int samples, colorBits, depthBits, stencilBits;
};

// The WGL value of attribute for the configuration; false when the attribute is unknown.
bool wglValue(Display* display, GLXFBConfig config, int name, int* value) {
    switch (name) {
    case WGL_DRAW_TO_WINDOW_ARB:
        *value = (attribute(display, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0;
        return true;
    case WGL_SUPPORT_OPENGL_ARB:
        *value = 1;
        return true;
    // A slow configuration alone counts as unaccelerated; a non-conformant one still reports full
    // acceleration.
    case WGL_ACCELERATION_ARB:
        *value = attribute(display, config, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG
                     ? WGL_NO_ACCELERATION_ARB
                     : WGL_FULL_ACCELERATION_ARB;
        return true;
    case WGL_DOUBLE_BUFFER_ARB:
        *value = attribute(display, config, GLX_DOUBLEBUFFER) != 0;
        return true;
    // Alpha is left out of the sum: 8/8/8 with 8 alpha bits gives 24, so a request for 32 colour
    // bits rejects it.
    case WGL_COLOR_BITS_ARB:
        *value = attribute(display, config, GLX_RED_SIZE) +
                 attribute(display, config, GLX_GREEN_SIZE) +
                 attribute(display, config, GLX_BLUE_SIZE);
        return true;
    case WGL_ALPHA_BITS_ARB:
        *value = attribute(display, config, GLX_ALPHA_SIZE);
        return true;
    case WGL_DEPTH_BITS_ARB:
        *value = attribute(display, config, GLX_DEPTH_SIZE);
        return true;
    case WGL_STENCIL_BITS_ARB:
        *value = attribute(display, config, GLX_STENCIL_SIZE);
        return true;
    case WGL_SAMPLE_BUFFERS_ARB:
        *value = attribute(display, config, GLX_SAMPLE_BUFFERS);
        return true;
    case WGL_SAMPLES_ARB:
        *value = attribute(display, config, GLX_SAMPLES);
        return true;
    default:
        return false;
    }
}

// For these names a larger value also satisfies the request; the rest must match exactly. Asking
// for 24 depth bits accepts 32 and rejects 16.
bool isMinimum(int name) {
    return name == WGL_COLOR_BITS_ARB || name == WGL_ALPHA_BITS_ARB || name == WGL_DEPTH_BITS_ARB ||
           name == WGL_STENCIL_BITS_ARB || name == WGL_SAMPLE_BUFFERS_ARB ||
           name == WGL_SAMPLES_ARB;
}

// 1 when the configuration meets every attribute, 0 when not, -1 for an unknown attribute.
int meets(Display* display, GLXFBConfig config, const int* attributes) {
    // The list is name/value pairs ended by a zero name; a null list asks for nothing, so every
    // configuration meets it.
    for (const int* a = attributes; a && a[0] != 0; a += 2) {
        int value = 0;
        if (!wglValue(display, config, a[0], &value))
            return -1;
        if (isMinimum(a[0]) ? value < a[1] : value != a[1])
            return 0;
    }
    return 1;
}

} // namespace

BOOL __attribute__((stdcall, force_align_arg_pointer))
wglChoosePixelFormatARB(HDC, const int* intAttributes, const float* floatAttributes,
                        unsigned maxFormats, int* formats, unsigned* numFormats) {
    // Float attributes are supported only as an empty list, one whose first name is 0. On this
    // return *numFormats is left untouched.
    if (!numFormats || (floatAttributes && floatAttributes[0] != 0.0f))
        return 0;
    *numFormats = 0;
    Display* display = x11Display();
    GLXFBConfig* configs = nullptr;
    const int count = display ? glxConfigs(&configs) : 0;
    std::vector<Candidate> found;
    for (int i = 0; i < count; ++i) {
        const int verdict = meets(display, configs[i], intAttributes);
        // An unknown attribute fails the whole call, with *numFormats already 0.
        if (verdict < 0)
            return 0;
        if (verdict == 0)
            continue;
        Candidate c{i + 1, 0, 0, 0, 0};
        wglValue(display, configs[i], WGL_SAMPLES_ARB, &c.samples);
        wglValue(display, configs[i], WGL_COLOR_BITS_ARB, &c.colorBits);
        wglValue(display, configs[i], WGL_DEPTH_BITS_ARB, &c.depthBits);
        wglValue(display, configs[i], WGL_STENCIL_BITS_ARB, &c.stencilBits);
        found.push_back(c);
    }
    // Fewest samples come first, then the smallest colour, depth and stencil sizes, so the closest
    // fit above the minimums leads. Full ties keep the order of glxConfigs.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.samples != b.samples)
            return a.samples < b.samples;
        if (a.colorBits != b.colorBits)
            return a.colorBits < b.colorBits;
        if (a.depthBits != b.depthBits)
            return a.depthBits < b.depthBits;
        return a.stencilBits < b.stencilBits;
    });
    // With maxFormats 4 and 10 matches, the first 4 after sorting are returned. No match still
    // succeeds, with a count of 0.
    const unsigned n = std::min<unsigned>(maxFormats, static_cast<unsigned>(found.size()));
    for (unsigned k = 0; k < n && formats; ++k)
        formats[k] = found[k].format;
    *numFormats = formats ? n : 0;
    return 1;
}
