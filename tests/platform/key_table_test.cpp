// The keysym to virtual-key table.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "platform/linux/x11_keys.h"

#include <X11/keysym.h>

namespace {

struct KeyCase {
    KeySym keysym;
    int code;
};

class KeyTableTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTableTest, GivesTheVirtualKeyCode) {
    EXPECT_EQ(virtualKeyFromKeysym(GetParam().keysym), GetParam().code)
        << "keysym 0x" << std::hex << GetParam().keysym;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        // Letters and digits
        KeyCase{XK_a, 65}, KeyCase{XK_w, 87}, KeyCase{XK_z, 90}, KeyCase{XK_A, 65},
        KeyCase{XK_W, 87}, KeyCase{XK_Z, 90}, KeyCase{XK_0, 48}, KeyCase{XK_5, 53},
        KeyCase{XK_9, 57},
        // Arrows and navigation
        KeyCase{XK_Left, 37}, KeyCase{XK_Up, 38}, KeyCase{XK_Right, 39}, KeyCase{XK_Down, 40},
        KeyCase{XK_Insert, 45}, KeyCase{XK_Delete, 46}, KeyCase{XK_Home, 36}, KeyCase{XK_End, 35},
        KeyCase{XK_Prior, 33}, KeyCase{XK_Next, 34}, KeyCase{XK_Page_Up, 33},
        KeyCase{XK_Page_Down, 34},
        // Editing and control keys
        KeyCase{XK_Escape, 27}, KeyCase{XK_Return, 13}, KeyCase{XK_space, 32}, KeyCase{XK_Tab, 9},
        KeyCase{XK_ISO_Left_Tab, 9}, KeyCase{XK_BackSpace, 8}, KeyCase{XK_Shift_L, 16},
        KeyCase{XK_Shift_R, 16}, KeyCase{XK_Control_L, 17}, KeyCase{XK_Control_R, 17},
        KeyCase{XK_Alt_L, 18}, KeyCase{XK_Alt_R, 18}, KeyCase{XK_Pause, 19},
        KeyCase{XK_Caps_Lock, 20}, KeyCase{XK_Num_Lock, 144},
        // Keypad with NumLock on
        KeyCase{XK_KP_0, 96}, KeyCase{XK_KP_1, 97}, KeyCase{XK_KP_9, 105},
        KeyCase{XK_KP_Multiply, 106}, KeyCase{XK_KP_Add, 107}, KeyCase{XK_KP_Separator, 108},
        KeyCase{XK_KP_Subtract, 109}, KeyCase{XK_KP_Decimal, 110}, KeyCase{XK_KP_Divide, 111},
        KeyCase{XK_KP_Enter, 13},
        // Keypad with NumLock off: the navigation keys
        KeyCase{XK_KP_Left, 37}, KeyCase{XK_KP_Up, 38}, KeyCase{XK_KP_Right, 39},
        KeyCase{XK_KP_Down, 40}, KeyCase{XK_KP_Home, 36}, KeyCase{XK_KP_End, 35},
        KeyCase{XK_KP_Prior, 33}, KeyCase{XK_KP_Next, 34}, KeyCase{XK_KP_Insert, 45},
        KeyCase{XK_KP_Delete, 46}, KeyCase{XK_KP_Begin, 12},
        // Function keys
        KeyCase{XK_F1, 112}, KeyCase{XK_F10, 121}, KeyCase{XK_F11, 122}, KeyCase{XK_F12, 123},
        KeyCase{XK_F13, 124}, KeyCase{XK_F24, 135},
        // Punctuation (VK_OEM_*)
        KeyCase{XK_semicolon, 0xBA}, KeyCase{XK_equal, 0xBB}, KeyCase{XK_comma, 0xBC},
        KeyCase{XK_minus, 0xBD}, KeyCase{XK_period, 0xBE}, KeyCase{XK_slash, 0xBF},
        KeyCase{XK_grave, 0xC0}, KeyCase{XK_bracketleft, 0xDB}, KeyCase{XK_backslash, 0xDC},
        KeyCase{XK_bracketright, 0xDD}, KeyCase{XK_apostrophe, 0xDE}, KeyCase{XK_less, 0xE2}));

TEST(KeyTable, ShiftStatePlaysNoPart) {
    for (KeySym lower = XK_a; lower <= XK_z; ++lower)
        EXPECT_EQ(virtualKeyFromKeysym(lower), virtualKeyFromKeysym(lower - XK_a + XK_A));
    // The shifted symbol of a punctuation key is the same key.
    EXPECT_EQ(virtualKeyFromKeysym(XK_colon), virtualKeyFromKeysym(XK_semicolon));
    EXPECT_EQ(virtualKeyFromKeysym(XK_braceleft), virtualKeyFromKeysym(XK_bracketleft));
    EXPECT_EQ(virtualKeyFromKeysym(XK_question), virtualKeyFromKeysym(XK_slash));
}

TEST(KeyTable, UnknownKeysGiveZero) {
    for (KeySym keysym : {KeySym(NoSymbol), KeySym(XK_eacute), KeySym(XK_Greek_alpha),
                          KeySym(XK_dead_acute), KeySym(XK_KP_Equal), KeySym(0x1234567)})
        EXPECT_EQ(virtualKeyFromKeysym(keysym), 0) << "keysym 0x" << std::hex << keysym;
}

TEST(KeyTable, EveryCodeFitsTheKeyStateTable) {
    for (KeySym keysym = 0; keysym < 0x10000; ++keysym) {
        const int code = virtualKeyFromKeysym(keysym);
        ASSERT_GE(code, 0);
        ASSERT_LE(code, 255);
    }
}

} // namespace
