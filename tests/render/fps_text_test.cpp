#include "render/fps_overlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FpsText, OneDecimalNoGroupingHalfAwayFromZero) {
    const struct {
        double fps;
        const char* text;
    } cases[] = {
        {0, "fps 0.0"},
        {59.96, "fps 60.0"},
        {1234.56, "fps 1234.6"},
        {0.04, "fps 0.0"},
        {60, "fps 60.0"},
        {0.25, "fps 0.3"}, // exact ties: printf's "%.1f" gives 0.2 and 1.8
        {1.75, "fps 1.8"},
        {0.05, "fps 0.1"},
        {0.35, "fps 0.4"}, // as written, not as the nearest binary value happens to fall
        {2.449, "fps 2.4"},
        {9.95, "fps 10.0"},
        {999.96, "fps 1000.0"},
        {62.5, "fps 62.5"},
        {1234567.89, "fps 1234567.9"},
        {6e10, "fps 60000000000.0"},
        {1e-300, "fps 0.0"},
        {-0.04, "fps 0.0"},
        {-2.25, "fps -2.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fpsText(c.fps, '.'), c.text) << c.fps;
    }
}

TEST(FpsText, UsesTheSeparatorItIsGiven) {
    EXPECT_EQ(fpsText(60, ','), "fps 60,0");
    EXPECT_EQ(fpsText(1234.56, ','), "fps 1234,6");
    EXPECT_EQ(fpsText(0, ','), "fps 0,0");
    // A value that rounds to zero shows no sign, whatever the separator.
    EXPECT_EQ(fpsText(-0.04, '\''), "fps 0'0");
    EXPECT_EQ(fpsText(-0.06, '\''), "fps -0'1");
}

} // namespace
