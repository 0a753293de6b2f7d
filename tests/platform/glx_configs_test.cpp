// The framebuffer configurations read in one request agree with what the GL library reports
// attribute by attribute, and ChoosePixelFormat picks what ranking the library's own answers
// would pick.
// GoogleTest first: Xlib's None and Bool macros must not reach its headers.
#include <gtest/gtest.h>

#include "app/pixel_format.h"
#include "platform/linux/glx_pixel_format_match.h"
#include "platform/linux/glx_server_configs.h"
#include "platform/linux/x11_device_context.h"
#include "platform/linux/x11_display.h"
#include "platform/winapi.h"

#include <GL/glx.h>

#include <map>
#include <vector>

namespace {

// Compares two ways of reading the framebuffer configurations: serverFbConfigs, which gets them in
// one request, and libraryTraits, which asks GLX for one attribute at a time and serves as the
// reference. The first test matches the two by configuration id and compares the traits. The
// second ranks the reference traits with closestPixelFormat and expects ChoosePixelFormat to give
// the same number. Everything runs on the shared x11Display connection, which the fixture requires
// before a test body starts.
int attribute(GLXFBConfig config, int name) {
    int value = 0;
    glXGetFBConfigAttrib(x11Display(), config, name, &value);
    return value;
}

// The traits the slow way: one library call per attribute of the configuration.
FramebufferTraits libraryTraits(GLXFBConfig config) {
    Display* display = x11Display();
    FramebufferTraits t;
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    // A configuration may have no X visual, for example one for off-screen drawing. It then counts
    // as neither drawable to a window nor of native depth, and the null pointer is not read.
    t.drawsToWindow = visual && (attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT);
    t.nativeDepth = visual && visual->depth == DefaultDepth(display, DefaultScreen(display));
    if (visual)
        XFree(visual);
    // The attribute is a bit mask, so the RGBA bit is tested on its own; a configuration that also
    // supports other render types still qualifies.
    t.rgba = attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT;
    t.doubleBuffer = attribute(config, GLX_DOUBLEBUFFER);
    t.stereo = attribute(config, GLX_STEREO);
    // Slow and non-conformant configurations both count as having a caveat.
    t.caveat = attribute(config, GLX_CONFIG_CAVEAT) != GLX_NONE;
    t.red = attribute(config, GLX_RED_SIZE);
    t.green = attribute(config, GLX_GREEN_SIZE);
    t.blue = attribute(config, GLX_BLUE_SIZE);
    t.alpha = attribute(config, GLX_ALPHA_SIZE);
    t.depth = attribute(config, GLX_DEPTH_SIZE);
    t.stencil = attribute(config, GLX_STENCIL_SIZE);
    // The accumulation size is the sum over the four channels, so 16 bits in each gives 64.
    t.accum = attribute(config, GLX_ACCUM_RED_SIZE) + attribute(config, GLX_ACCUM_GREEN_SIZE) +
              attribute(config, GLX_ACCUM_BLUE_SIZE) + attribute(config, GLX_ACCUM_ALPHA_SIZE);
    t.samples = attribute(config, GLX_SAMPLES);
    return t;
}

// Compares each trait that libraryTraits fills in. A trait added there must be added here too, or
// a disagreement in it would go unnoticed.
bool operator==(const FramebufferTraits& a, const FramebufferTraits& b) {
    return a.drawsToWindow == b.drawsToWindow && a.rgba == b.rgba &&
           a.doubleBuffer == b.doubleBuffer && a.stereo == b.stereo && a.caveat == b.caveat &&
           a.nativeDepth == b.nativeDepth && a.red == b.red && a.green == b.green &&
           a.blue == b.blue && a.alpha == b.alpha && a.depth == b.depth && a.stencil == b.stencil &&
           a.accum == b.accum && a.samples == b.samples;
}

class GlxConfigs : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // display without checking it.
    void SetUp() override { ASSERT_NE(x11Display(), nullptr) << "no X display"; }
};

TEST_F(GlxConfigs, theServersAnswerAgreesWithTheLibraryOnEveryConfiguration) {
    Display* display = x11Display();
    const std::vector<ServerFbConfig> server = serverFbConfigs(display, DefaultScreen(display));
    // Keyed by id so that the comparison does not depend on both sources listing the
    // configurations in the same order.
    std::map<int, FramebufferTraits> byId;
    for (const ServerFbConfig& c : server)
        byId[c.id] = c.traits;
    // Entries with the same id overwrite each other in the map, so a duplicate would make it
    // smaller than the list.
    ASSERT_EQ(byId.size(), server.size()) << "ids are unique";

    GLXFBConfig* configs = nullptr;
    const int count = glxConfigs(&configs);
    ASSERT_GT(count, 0);
    // Walks the library's list, so a configuration missing from the server's answer fails, while
    // an extra one there is not reported.
    for (int i = 0; i < count; ++i) {
        const int id = attribute(configs[i], GLX_FBCONFIG_ID);
        const auto found = byId.find(id);
        ASSERT_NE(found, byId.end()) << "configuration " << id << " is missing";
        EXPECT_TRUE(found->second == libraryTraits(configs[i])) << "configuration " << id;
    }
}

// Starts from the viewer's own descriptor, so the fields not set here keep valid values. The bit
// counts are stored in single bytes and must stay below 256.
PIXELFORMATDESCRIPTOR request(std::uint32_t flags, int colour, int alpha, int depth, int stencil,
                              int accum) {
    PIXELFORMATDESCRIPTOR pfd = requestedPixelFormat();
    pfd.dwFlags = flags;
    pfd.cColorBits = static_cast<std::uint8_t>(colour);
    pfd.cAlphaBits = static_cast<std::uint8_t>(alpha);
    pfd.cDepthBits = static_cast<std::uint8_t>(depth);
    pfd.cStencilBits = static_cast<std::uint8_t>(stencil);
    pfd.cAccumBits = static_cast<std::uint8_t>(accum);
    return pfd;
}

TEST_F(GlxConfigs, choosePixelFormatPicksWhatTheLibrarysAnswersRank) {
    DeviceContext dc; // a window not made yet, as before SetPixelFormat
    GLXFBConfig* configs = nullptr;
    const int count = glxConfigs(&configs);
    std::vector<FramebufferTraits> traits;
    // The traits carry no id, so their position is what identifies a configuration; they must stay
    // in the order of glxConfigs.
    for (int i = 0; i < count; ++i)
        traits.push_back(libraryTraits(configs[i]));

    constexpr std::uint32_t window_gl = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    const PIXELFORMATDESCRIPTOR requests[] = {
        requestedPixelFormat(), // the viewer's: 32 colour bits, depth 24, stencil 8, double
        request(window_gl, 24, 0, 16, 0, 0),                     // single-buffered, no stencil
        request(window_gl | PFD_DOUBLEBUFFER, 16, 0, 16, 0, 0),  // 5/6/5
        request(window_gl | PFD_DOUBLEBUFFER, 32, 8, 24, 8, 64), // with an accumulation buffer
        request(window_gl | PFD_DOUBLEBUFFER, 24, 0, 32, 0, 0),  // more depth than offered
    };
    for (const PIXELFORMATDESCRIPTOR& pfd : requests) {
        // The bit counts are byte-sized and would print as characters without the casts to int.
        SCOPED_TRACE(testing::Message() << int(pfd.cColorBits) << " colour, " << int(pfd.cDepthBits)
                                        << " depth, flags " << pfd.dwFlags);
        const int expected = closestPixelFormat(traits, pfd);
        // Zero is the failure result of ChoosePixelFormat. Without this check, two failures would
        // compare equal and pass.
        ASSERT_GT(expected, 0);
        EXPECT_EQ(ChoosePixelFormat(&dc, &pfd), expected);
    }
}

} // namespace
