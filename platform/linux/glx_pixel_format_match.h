// Choosing the framebuffer configuration closest to a pixel format request, without X.
#pragma once

#include "platform/winapi.h"

#include <vector>

// What matters of one framebuffer configuration when matching a request.
struct FramebufferTraits {
    bool drawsToWindow = false; // usable for a window and has a visual
    bool rgba = false;
    bool doubleBuffer = false;
    bool stereo = false;
    bool caveat = false;      // slow or non-conformant
    bool nativeDepth = false; // its visual has the screen's default depth (no ARGB visual)
    int red = 0, green = 0, blue = 0, alpha = 0;
    int depth = 0, stencil = 0;
    int accum = 0; // sum of the accumulation channel sizes
    int samples = 0;
};

// The 1-based index of the closest usable configuration (the first of equals), 0 when none.
// Usable: window drawable, RGBA, not stereo, double-buffered when the request asks for it.
int closestPixelFormat(const std::vector<FramebufferTraits>& configs,
                       const PIXELFORMATDESCRIPTOR& request);

// How far a usable configuration is from the request; 0 is an exact match.
int pixelFormatDistance(const FramebufferTraits& config, const PIXELFORMATDESCRIPTOR& request);
