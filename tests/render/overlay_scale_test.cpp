// The overlays' measures at a display's DPI.
#include "render/overlay_text.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

namespace {

// The table steps over the switch at 144 DPI. At 168 the factor is 168 / 96 = 1.75, so 50, 10 and
// 190 give 87.5, 17.5 and 332.5, and the halves go up to 88, 18 and 333. At 144 the line is 21
// high rather than 12 x 1.5 = 18, so the line height is not the plain product there.
TEST(OverlayScale, isTodaysBelow144DpiAndScaledByDpiOver96FromThereOn) {
    const struct {
        int dpi;
        bool large;
        int left, up, lineHeight, baseline, panelWidth;
    } cases[] = {
        {0, false, 50, 10, 12, 9, 190},    {72, false, 50, 10, 12, 9, 190},
        {96, false, 50, 10, 12, 9, 190},   {120, false, 50, 10, 12, 9, 190},
        {143, false, 50, 10, 12, 9, 190},  {144, true, 75, 15, 21, 16, 285},
        {168, true, 88, 18, 21, 16, 333},  {192, true, 100, 20, 24, 18, 380},
        {288, true, 150, 30, 36, 27, 570},
    };
    for (const auto& c : cases) {
        const OverlayScale scale(c.dpi);
        EXPECT_EQ(scale.largeFont(), c.large) << c.dpi;
        EXPECT_EQ(scale.font(), c.large ? GLUT_BITMAP_HELVETICA_18 : GLUT_BITMAP_HELVETICA_10)
            << c.dpi;
        EXPECT_EQ(scale.px(50), c.left) << c.dpi;
        EXPECT_EQ(scale.px(10), c.up) << c.dpi;
        EXPECT_EQ(scale.lineHeight(), c.lineHeight) << c.dpi;
        EXPECT_EQ(scale.baseline(), c.baseline) << c.dpi;
        EXPECT_EQ(scale.px(190), c.panelWidth) << c.dpi;
    }
    // Without a DPI the scale is the unscaled one.
    EXPECT_EQ(OverlayScale().px(50), 50);
    EXPECT_FALSE(OverlayScale().largeFont());
}

} // namespace
