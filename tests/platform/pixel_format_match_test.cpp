// Choosing the closest framebuffer configuration.
#include "app/pixel_format.h"
#include "platform/linux/glx_pixel_format_match.h"

#include <gtest/gtest.h>

namespace {

// Builds a configuration that passes as usable, with eight bits in each colour channel; the traits
// not set here keep their defaults. A test then changes just the trait it is about.
FramebufferTraits config(int alpha, int depth, int stencil, bool doubleBuffer = true) {
    FramebufferTraits t;
    t.drawsToWindow = t.rgba = t.nativeDepth = true;
    t.doubleBuffer = doubleBuffer;
    t.red = t.green = t.blue = 8;
    t.alpha = alpha;
    t.depth = depth;
    t.stencil = stencil;
    return t;
}

TEST(PixelFormatMatch, ExactMatchIsChosenOneBased) {
    const std::vector<FramebufferTraits> configs = {config(8, 16, 0), config(0, 24, 8),
                                                    config(8, 24, 8), config(8, 24, 8)};
    // Positions count from one, so that zero can mean no match. configs[2] and configs[3] are both
    // exact, and the earlier one gives 2 + 1 = 3.
    EXPECT_EQ(closestPixelFormat(configs, requestedPixelFormat()), 3) << "the first of equals";
    EXPECT_EQ(pixelFormatDistance(configs[2], requestedPixelFormat()), 0);
}

TEST(PixelFormatMatch, UnusableConfigurationsAreNeverChosen) {
    FramebufferTraits pixmapOnly = config(8, 24, 8);
    pixmapOnly.drawsToWindow = false;
    FramebufferTraits colourIndex = config(8, 24, 8);
    colourIndex.rgba = false;
    FramebufferTraits stereo = config(8, 24, 8);
    stereo.stereo = true;
    const FramebufferTraits singleBuffered = config(8, 24, 8, false);
    const std::vector<FramebufferTraits> configs = {pixmapOnly, colourIndex, stereo,
                                                    singleBuffered};
    // Each entry has the requested channel, depth and stencil bits and misses by a single trait,
    // so that trait alone must rule it out.
    EXPECT_EQ(closestPixelFormat(configs, requestedPixelFormat()), 0);
    PIXELFORMATDESCRIPTOR single = requestedPixelFormat();
    // Without the flag the single-buffered entry becomes usable, while the first three stay
    // excluded; being last of four, it gives 4.
    single.dwFlags &= ~PFD_DOUBLEBUFFER;
    EXPECT_EQ(closestPixelFormat(configs, single), 4);
}

// The expected winner is second in every row, so neither a tie nor simply taking the first usable
// entry can pass.
TEST(PixelFormatMatch, ClosestWinsWhenNothingIsExact) {
    struct Case {
        const char* name;
        std::vector<FramebufferTraits> configs;
        int chosen;
    } cases[] = {
        {"more depth beats less", {config(8, 16, 8), config(8, 32, 8)}, 2},
        {"stencil asked for", {config(8, 24, 0), config(8, 32, 8)}, 2},
        {"alpha asked for by 32 colour bits", {config(0, 24, 8), config(8, 32, 8)}, 2},
        {"no accumulation",
         {[] {
              auto t = config(8, 24, 8);
              t.accum = 64;
              return t;
          }(),
          config(8, 16, 8)},
         2},
        {"no multisampling",
         {[] {
              auto t = config(8, 24, 8);
              t.samples = 4;
              return t;
          }(),
          config(8, 24, 16)},
         2},
        {"no caveat",
         {[] {
              // The caveat has to outweigh three shortfalls of the rival together: no alpha, 16
              // depth bits and no stencil.
              auto t = config(8, 24, 8);
              t.caveat = true;
              return t;
          }(),
          config(0, 16, 0)},
         2},
        {"screen-depth visual",
         {[] {
              auto t = config(8, 24, 8);
              t.nativeDepth = false;
              return t;
          }(),
          config(8, 24, 16)},
         2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(closestPixelFormat(c.configs, requestedPixelFormat()), c.chosen) << c.name;
}

TEST(PixelFormatMatch, ChannelFieldsOverrideColourBits) {
    PIXELFORMATDESCRIPTOR request = requestedPixelFormat();
    // Sixteen colour bits are met exactly by 5 + 6 + 5 without alpha.
    request.cColorBits = 16;
    FramebufferTraits rgb565 = config(0, 24, 8);
    rgb565.red = 5;
    rgb565.green = 6;
    rgb565.blue = 5;
    EXPECT_EQ(pixelFormatDistance(rgb565, request), 0);
    // cColorBits is still 16 here, so a distance of zero for 8-8-8 shows that the channel fields
    // take precedence.
    request.cRedBits = request.cGreenBits = request.cBlueBits = 8;
    request.cAlphaBits = 0;
    EXPECT_EQ(pixelFormatDistance(config(0, 24, 8), request), 0);
}

// An empty list gives the same zero as a list without a usable entry.
TEST(PixelFormatMatch, EmptyListGivesZero) {
    EXPECT_EQ(closestPixelFormat({}, requestedPixelFormat()), 0);
}

} // namespace
