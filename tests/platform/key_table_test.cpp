// The keysym to virtual-key table.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/linux/x11_keys.h"

#include <X11/keysym.h>

namespace {

// Pins down virtualKeyFromKeysym, which turns an X keysym into a virtual-key code. A table of
// pairs covers the key groups one by one, and separate tests check rules that hold across it:
// shifted and unshifted symbols give the same code, unknown keysyms give 0, and results fit a
// table of 256 entries. The function is called with plain numbers, so these tests need no display.
struct KeyCase {
    KeySym keysym;
    int code;
};

class KeyTableTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTableTest, GivesTheVirtualKeyCode) {
    // The cases have no names of their own, so the message prints the keysym in hexadecimal, the
    // form used in the X headers.
    EXPECT_EQ(virtualKeyFromKeysym(GetParam().keysym), GetParam().code)
        << "keysym 0x" << std::hex << GetParam().keysym;
}

// Several keysyms may share one code: left and right Shift both give vkShift, and both Enter keys
// give vkReturn. A keypad key sends a different keysym depending on NumLock, so the 1 key appears
// as XK_KP_1 with vkNumpad0 + 1 and as XK_KP_End with vkEnd. Function keys count up from vkF1,
// which puts F10 at vkF1 + 9 and F24 at vkF1 + 23.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        // Letters and digits
        KeyCase{XK_a, 'A'}, KeyCase{XK_w, 'W'}, KeyCase{XK_z, 'Z'}, KeyCase{XK_A, 'A'},
        KeyCase{XK_W, 'W'}, KeyCase{XK_Z, 'Z'}, KeyCase{XK_0, '0'}, KeyCase{XK_5, '5'},
        KeyCase{XK_9, '9'},
        // Arrows and navigation
        KeyCase{XK_Left, vkLeft}, KeyCase{XK_Up, vkUp}, KeyCase{XK_Right, vkRight},
        KeyCase{XK_Down, vkDown}, KeyCase{XK_Insert, vkInsert}, KeyCase{XK_Delete, vkDelete},
        KeyCase{XK_Home, vkHome}, KeyCase{XK_End, vkEnd}, KeyCase{XK_Prior, vkPrior},
        KeyCase{XK_Next, vkNext}, KeyCase{XK_Page_Up, vkPrior}, KeyCase{XK_Page_Down, vkNext},
        // Editing and control keys
        KeyCase{XK_Escape, vkEscape}, KeyCase{XK_Return, vkReturn}, KeyCase{XK_space, vkSpace},
        KeyCase{XK_Tab, vkTab}, KeyCase{XK_ISO_Left_Tab, vkTab}, KeyCase{XK_BackSpace, vkBack},
        KeyCase{XK_Shift_L, vkShift}, KeyCase{XK_Shift_R, vkShift},
        KeyCase{XK_Control_L, vkControl}, KeyCase{XK_Control_R, vkControl},
        KeyCase{XK_Alt_L, vkMenu}, KeyCase{XK_Alt_R, vkMenu}, KeyCase{XK_Pause, vkPause},
        KeyCase{XK_Caps_Lock, vkCapital}, KeyCase{XK_Num_Lock, vkNumLock},
        // Keypad with NumLock on
        KeyCase{XK_KP_0, vkNumpad0}, KeyCase{XK_KP_1, vkNumpad0 + 1},
        KeyCase{XK_KP_9, vkNumpad0 + 9}, KeyCase{XK_KP_Multiply, vkMultiply},
        KeyCase{XK_KP_Add, vkAdd}, KeyCase{XK_KP_Separator, vkSeparator},
        KeyCase{XK_KP_Subtract, vkSubtract}, KeyCase{XK_KP_Decimal, vkDecimal},
        KeyCase{XK_KP_Divide, vkDivide}, KeyCase{XK_KP_Enter, vkReturn},
        // Keypad with NumLock off: the navigation keys
        KeyCase{XK_KP_Left, vkLeft}, KeyCase{XK_KP_Up, vkUp}, KeyCase{XK_KP_Right, vkRight},
        KeyCase{XK_KP_Down, vkDown}, KeyCase{XK_KP_Home, vkHome}, KeyCase{XK_KP_End, vkEnd},
        KeyCase{XK_KP_Prior, vkPrior}, KeyCase{XK_KP_Next, vkNext}, KeyCase{XK_KP_Insert, vkInsert},
        KeyCase{XK_KP_Delete, vkDelete}, KeyCase{XK_KP_Begin, vkClear},
        // Function keys
        KeyCase{XK_F1, vkF1}, KeyCase{XK_F10, vkF1 + 9}, KeyCase{XK_F11, vkF11},
        KeyCase{XK_F12, vkF12}, KeyCase{XK_F13, vkF1 + 12}, KeyCase{XK_F24, vkF1 + 23},
        // Punctuation
        KeyCase{XK_semicolon, vkOem1}, KeyCase{XK_equal, vkOemPlus}, KeyCase{XK_comma, vkOemComma},
        KeyCase{XK_minus, vkOemMinus}, KeyCase{XK_period, vkOemPeriod}, KeyCase{XK_slash, vkOem2},
        KeyCase{XK_grave, vkOem3}, KeyCase{XK_bracketleft, vkOem4}, KeyCase{XK_backslash, vkOem5},
        KeyCase{XK_bracketright, vkOem6}, KeyCase{XK_apostrophe, vkOem7},
        KeyCase{XK_less, vkOem102}));

TEST(KeyTable, ShiftStatePlaysNoPart) {
    // Both alphabets are contiguous in the keysym numbering, so the offset from XK_a added to XK_A
    // gives the capital of the same letter.
    for (KeySym lower = XK_a; lower <= XK_z; ++lower)
        EXPECT_EQ(virtualKeyFromKeysym(lower), virtualKeyFromKeysym(lower - XK_a + XK_A));
    // The shifted symbol of a punctuation key is the same key.
    EXPECT_EQ(virtualKeyFromKeysym(XK_colon), virtualKeyFromKeysym(XK_semicolon));
    // These pairs follow the US layout, where the brace shares a key with the bracket and the
    // question mark with the slash.
    EXPECT_EQ(virtualKeyFromKeysym(XK_braceleft), virtualKeyFromKeysym(XK_bracketleft));
    EXPECT_EQ(virtualKeyFromKeysym(XK_question), virtualKeyFromKeysym(XK_slash));
}

TEST(KeyTable, UnknownKeysGiveZero) {
    // Covers the empty keysym, real keys that have no code in the table, and a number beyond 16
    // bits, which must not be cut down to a known keysym.
    for (KeySym keysym : {KeySym(NoSymbol), KeySym(XK_eacute), KeySym(XK_Greek_alpha),
                          KeySym(XK_dead_acute), KeySym(XK_KP_Equal), KeySym(0x1234567)})
        EXPECT_EQ(virtualKeyFromKeysym(keysym), 0) << "keysym 0x" << std::hex << keysym;
}

TEST(KeyTable, EveryCodeFitsTheKeyStateTable) {
    // Sweeps the whole 16-bit range, which holds the classic keysyms, including the function and
    // keypad keys at its upper end.
    for (KeySym keysym = 0; keysym < 0x10000; ++keysym) {
        const int code = virtualKeyFromKeysym(keysym);
        // Fatal checks stop at the first bad code instead of reporting up to 65536 of them.
        ASSERT_GE(code, 0);
        ASSERT_LE(code, 255);
    }
}

} // namespace
