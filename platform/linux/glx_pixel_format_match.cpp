// Closest framebuffer configuration to a pixel format descriptor.
#include "platform/linux/glx_pixel_format_match.h"

#include <cstdlib>
#include <limits>

namespace {

struct ChannelSizes {
    int red, green, blue, alpha;
};

// The channel sizes a descriptor asks for: its own channel fields when given, else read
// from the colour bits (32 = 8/8/8/8, 24 = 8/8/8, 16 = 5/6/5).
ChannelSizes requestedChannels(const PIXELFORMATDESCRIPTOR& pfd) {
    if (pfd.cRedBits || pfd.cGreenBits || pfd.cBlueBits)
        return {pfd.cRedBits, pfd.cGreenBits, pfd.cBlueBits, pfd.cAlphaBits};
    const int bits = pfd.cColorBits;
    if (bits >= 24)
        return {8, 8, 8, pfd.cAlphaBits ? pfd.cAlphaBits : (bits >= 32 ? 8 : 0)};
    if (bits >= 15)
        return {5, bits == 15 ? 5 : 6, 5, pfd.cAlphaBits};
    return {bits / 3, bits - 2 * (bits / 3), bits / 3, pfd.cAlphaBits};
}

// A buffer smaller than asked costs more than one larger than asked.
int sizeCost(int have, int want) {
    return have < want ? 2 * (want - have) : have - want;
}

bool usable(const FramebufferTraits& config, const PIXELFORMATDESCRIPTOR& request) {
    if (!config.drawsToWindow || !config.rgba || config.stereo)
        return false;
    return config.doubleBuffer || !(request.dwFlags & PFD_DOUBLEBUFFER);
}

} // namespace

int pixelFormatDistance(const FramebufferTraits& config, const PIXELFORMATDESCRIPTOR& request) {
    const ChannelSizes want = requestedChannels(request);
    int cost = sizeCost(config.red, want.red) + sizeCost(config.green, want.green) +
               sizeCost(config.blue, want.blue) + sizeCost(config.alpha, want.alpha);
    cost += sizeCost(config.depth, request.cDepthBits);
    cost += sizeCost(config.stencil, request.cStencilBits);
    cost += sizeCost(config.accum, request.cAccumBits);
    // A window's default format is never multisampled; an ARGB visual would make the window
    // see-through wherever GL leaves alpha below 1.
    if (config.samples > 0)
        cost += 500 + config.samples;
    if (config.doubleBuffer != bool(request.dwFlags & PFD_DOUBLEBUFFER))
        cost += 1;
    if (!config.nativeDepth)
        cost += 200;
    if (config.caveat)
        cost += 1000;
    return cost;
}

int closestPixelFormat(const std::vector<FramebufferTraits>& configs,
                       const PIXELFORMATDESCRIPTOR& request) {
    int best = 0;
    int bestCost = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < configs.size(); ++i) {
        if (!usable(configs[i], request))
            continue;
        const int cost = pixelFormatDistance(configs[i], request);
        if (cost < bestCost) {
            bestCost = cost;
            best = int(i) + 1;
            if (cost == 0)
                break;
        }
    }
    return best;
}
