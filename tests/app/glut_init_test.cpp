// Which GLUT errors the viewer lives with: only those that leave the overlay's font usable.
#include "app/glut_init.h"

#include <gtest/gtest.h>

TEST(GlutErrors, OnlyAnUnreadableDesktopPropertyIsTolerated) {
    // What a stale window-manager record on the root window gives.
    EXPECT_TRUE(isToleratedGlutError(
        " ERROR:  Internal error <XGetWindowProperty failled> in function fghGetWindowProperty"));
    EXPECT_FALSE(isToleratedGlutError("failed to open display ':99'"));
    EXPECT_FALSE(isToleratedGlutError(
        "Function <glutBitmapCharacter> called without first calling 'glutInit'."));
    EXPECT_FALSE(isToleratedGlutError(""));
}
