// Menu captions and popup placement.
#include "platform/linux/x11_menu_layout.h"

#include <gtest/gtest.h>

namespace {

// Tests two pure calculations behind the menus, without a display: parseMenuCaption splits a
// caption into the shown text and the position of its mnemonic, and placePopup keeps a popup on
// the screen.
TEST(MenuCaption, AmpersandMarksTheMnemonic) {
    struct Case {
        const char* caption;
        const char* text;
        int mnemonic;
        char key;
    } cases[] = {
        {"&Lighting", "Lighting", 0, 'l'},
        {"Wireframe", "Wireframe", -1, 0},
        {"Wire&frame", "Wireframe", 4, 'f'},
        {"Fish && Chips", "Fish & Chips", -1, 0},
        {"&&&Save", "&Save", 1, 's'},
        {"Trailing&", "Trailing&", -1, 0},
        {"&A&B", "AB", 0, 'a'},
        {"", "", -1, 0},
    };
    // The position counts in the shown text. In "&&&Save" the first two ampersands become one and
    // the third marks the S, now at index 1.
    for (const Case& c : cases) {
        const MenuCaption parsed = parseMenuCaption(c.caption);
        EXPECT_EQ(parsed.text, c.text) << c.caption;
        EXPECT_EQ(parsed.mnemonic, c.mnemonic) << c.caption;
        EXPECT_EQ(menuMnemonicKey(parsed), c.key) << c.caption;
    }
}

TEST(PopupPlacement, OpensDownRightAndFlipsAtTheEdges) {
    struct Case {
        const char* name;
        int x, y;
        int placedX, placedY;
    } cases[] = {
        {"room to spare", 100, 100, 100, 100},      {"at the right edge", 990, 100, 890, 100},
        {"at the bottom edge", 100, 750, 100, 700}, {"at the corner", 1023, 767, 923, 717},
        {"exactly fits", 924, 718, 924, 718},       {"left of the screen", -20, -5, 0, 0},
    };
    for (const Case& c : cases) {
        // The popup is 100 by 50. At x 990 it would end at 1090, past 1024, so it opens leftwards
        // from 890; at 924 it ends exactly at 1024 and stays.
        const PopupPlace place = placePopup(c.x, c.y, 100, 50, 1024, 768);
        EXPECT_EQ(place.x, c.placedX) << c.name;
        EXPECT_EQ(place.y, c.placedY) << c.name;
    }
}

TEST(PopupPlacement, PopupLargerThanTheScreenStartsAtItsCorner) {
    // Flipping would give 500 - 2000 = -1500, so the position is held at 0.
    const PopupPlace place = placePopup(500, 400, 2000, 1000, 1024, 768);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
}

} // namespace
