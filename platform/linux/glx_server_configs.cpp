// One GLXGetFBConfigs request through XCB, and the traits read from its property lists.
#include "platform/linux/glx_server_configs.h"

#include <GL/glx.h>
#include <X11/Xlib-xcb.h>
#include <xcb/glx.h>

#include <cstdlib>
#include <unordered_map>

namespace {

// The depth of every visual of the screen, from the connection's setup data (no request).
std::unordered_map<std::uint32_t, int> visualDepths(Display* display, int screen) {
    std::unordered_map<std::uint32_t, int> depths;
    const Screen* s = ScreenOfDisplay(display, screen);
    // Xlib groups the visuals under their depth; turning that round lets each configuration find
    // its depth by visual ID.
    for (int d = 0; d < s->ndepths; ++d)
        for (int v = 0; v < s->depths[d].nvisuals; ++v)
            depths[static_cast<std::uint32_t>(s->depths[d].visuals[v].visualid)] =
                s->depths[d].depth;
    return depths;
}

// Reads count name/value pairs, two words each, into one configuration. Pairs may come in any
// order, because results that depend on several properties are worked out only after the loop. An
// absent property keeps its default, and an unlisted name is skipped.
ServerFbConfig fromProperties(const std::uint32_t* pairs, std::uint32_t count,
                              const std::unordered_map<std::uint32_t, int>& depths,
                              int screenDepth) {
    ServerFbConfig c;
    FramebufferTraits& t = c.traits;
    int drawable = 0, accumRed = 0, accumGreen = 0, accumBlue = 0, accumAlpha = 0;
    std::uint32_t visual = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t name = pairs[2 * i];
        const int value = static_cast<int>(pairs[2 * i + 1]);
        switch (name) {
        case GLX_FBCONFIG_ID:
            c.id = value;
            break;
        case GLX_VISUAL_ID:
            visual = pairs[2 * i + 1];
            break;
        case GLX_DRAWABLE_TYPE:
            drawable = value;
            break;
        case GLX_RENDER_TYPE:
            // The render type is a bit mask, so a configuration that offers RGBA among other types
            // still qualifies.
            t.rgba = value & GLX_RGBA_BIT;
            break;
        case GLX_DOUBLEBUFFER:
            t.doubleBuffer = value;
            break;
        case GLX_STEREO:
            t.stereo = value;
            break;
        case GLX_CONFIG_CAVEAT:
            // GLX_NONE is a nonzero token, so the value has to be compared with it rather than
            // tested for zero.
            t.caveat = value != GLX_NONE;
            break;
        case GLX_RED_SIZE:
            t.red = value;
            break;
        case GLX_GREEN_SIZE:
            t.green = value;
            break;
        case GLX_BLUE_SIZE:
            t.blue = value;
            break;
        case GLX_ALPHA_SIZE:
            t.alpha = value;
            break;
        case GLX_DEPTH_SIZE:
            t.depth = value;
            break;
        case GLX_STENCIL_SIZE:
            t.stencil = value;
            break;
        case GLX_ACCUM_RED_SIZE:
            accumRed = value;
            break;
        case GLX_ACCUM_GREEN_SIZE:
            accumGreen = value;
            break;
        case GLX_ACCUM_BLUE_SIZE:
            accumBlue = value;
            break;
        case GLX_ACCUM_ALPHA_SIZE:
            accumAlpha = value;
            break;
        case GLX_SAMPLES:
            t.samples = value;
            break;
        default:
            break;
        }
    }
    // The request gives accumulation bits as one total, so the channels are summed: 16/16/16/16
    // becomes 64.
    t.accum = accumRed + accumGreen + accumBlue + accumAlpha;
    const auto depth = depths.find(visual);
    // ID 0 means no visual. An ID missing from depths does not belong to this screen and counts as
    // none too.
    const bool hasVisual = visual != 0 && depth != depths.end();
    t.drawsToWindow = hasVisual && (drawable & GLX_WINDOW_BIT);
    // On a screen of depth 24, a visual of depth 32 gives false here, which pixelFormatDistance
    // charges 200 for.
    t.nativeDepth = hasVisual && depth->second == screenDepth;
    return c;
}

} // namespace

// Blocks for one round trip to the server. The result keeps the reply's order, so a position found
// by closestPixelFormat in the traits leads back to the id here.
std::vector<ServerFbConfig> serverFbConfigs(Display* display, int screen) {
    std::vector<ServerFbConfig> configs;
    // This is the connection Xlib itself uses for the display, so it must not be closed here.
    xcb_connection_t* connection = XGetXCBConnection(display);
    xcb_glx_get_fb_configs_reply_t* reply = xcb_glx_get_fb_configs_reply(
        connection, xcb_glx_get_fb_configs(connection, static_cast<std::uint32_t>(screen)),
        nullptr);
    if (!reply)
        return configs;
    const std::uint32_t* properties = xcb_glx_get_fb_configs_property_list(reply);
    // The length counts 32-bit words, not bytes or pairs.
    const auto length =
        static_cast<std::size_t>(xcb_glx_get_fb_configs_property_list_length(reply));
    // This counts pairs, hence the factor 2 below: 10 configurations of 30 properties need 600
    // words, and configuration 2 starts at word 120.
    const std::uint32_t perConfig = reply->num_properties;
    // Never read past the reply, whatever counts it claims.
    if (perConfig > 0 && std::size_t{reply->num_FB_configs} * perConfig * 2 <= length) {
        const auto depths = visualDepths(display, screen);
        const int screenDepth = DefaultDepth(display, screen);
        configs.reserve(reply->num_FB_configs);
        for (std::uint32_t k = 0; k < reply->num_FB_configs; ++k)
            configs.push_back(
                fromProperties(properties + 2 * perConfig * k, perConfig, depths, screenDepth));
    }
    // XCB hands the reply to the caller to free. It must outlive the loop, since properties points
    // into it; the results hold copies.
    std::free(reply);
    return configs;
}
