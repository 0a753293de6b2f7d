// How long notices stay and how many are shown at once.
#include "app/notices.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// The end of a notice's time is exclusive: "first" is still listed one millisecond before 1000 +
// shownMilliseconds and is gone at exactly that tick. "second" counts from its own tick, 3000.
TEST(Notices, EachStaysItsTimeFromWhenItWasPosted) {
    Notices notices;
    EXPECT_EQ(notices.shown(0), Texts{});
    notices.post("first", 1000);
    notices.post("second", 3000);
    EXPECT_EQ(notices.shown(1000), (Texts{"first", "second"}));
    EXPECT_EQ(notices.shown(1000 + Notices::shownMilliseconds - 1), (Texts{"first", "second"}));
    EXPECT_EQ(notices.shown(1000 + Notices::shownMilliseconds), Texts{"second"});
    EXPECT_EQ(notices.shown(3000 + Notices::shownMilliseconds), Texts{});
}

// From 0xFFFFFF00 to 0x100 is 0x200, or 512 ms, in 32-bit arithmetic, although the later tick is
// the smaller number.
TEST(Notices, TheTickMayWrapAround) {
    Notices notices;
    notices.post("late", 0xFFFFFF00u);
    EXPECT_EQ(notices.shown(0x100), Texts{"late"});
    EXPECT_EQ(notices.shown(0xFFFFFF00u + Notices::shownMilliseconds), Texts{});
}

// All five share one tick, so n0 and n1 go because of the limit of three, not their age.
TEST(Notices, ANewerOnePushesOutTheOldest) {
    Notices notices;
    for (int k = 0; k < 5; ++k) {
        notices.post("n" + std::to_string(k), 10);
    }
    EXPECT_EQ(notices.shown(10), (Texts{"n2", "n3", "n4"}));
}

} // namespace
