// The keys held in the keyboard's key map, by virtual-key code, on a private X server.
#include <gtest/gtest.h>

#include "platform/linux/x11_display.h"
#include "platform/linux/x11_keys.h"

#include <X11/keysym.h>

#include <vector>

namespace {

// Tests the search for a virtual key in an X key map, the bit array that tells which physical keys
// are down. Each case builds a map by turning keysyms into the display's keycodes and setting
// their bits, then asks keymapHoldsVirtualKey for one code. No key is really pressed, but a
// display is needed for its keyboard layout.
struct KeymapCase {
    const char* what;
    std::vector<KeySym> down; // keys down in the map
    int virtualKey;
    bool holds;
};

class KeymapHolds : public ::testing::TestWithParam<KeymapCase> {};

TEST_P(KeymapHolds, FindsTheKeyThatGivesTheCode) {
    Display* display = x11Display();
    ASSERT_TRUE(display) << "no X display";
    const KeymapCase& c = GetParam();
    char keymap[32] = {};
    for (KeySym keysym : c.down) {
        const KeyCode keycode = XKeysymToKeycode(display, keysym);
        // Zero means that the layout has no key for this keysym.
        ASSERT_NE(keycode, 0) << c.what;
        // One bit per keycode, lowest bit first: keycode 38 sets bit 6 of byte 4.
        keymap[keycode / 8] = char(keymap[keycode / 8] | (1 << (keycode % 8)));
    }
    // The map records keys, not symbols, so the key found for XK_KP_End must match both 0x23 and
    // 0x61, its codes without and with NumLock.
    EXPECT_EQ(keymapHoldsVirtualKey(display, keymap, c.virtualKey), c.holds) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeymapHolds,
    ::testing::Values(KeymapCase{"nothing down", {}, 'D', false},
                      KeymapCase{"the letter", {XK_d}, 'D', true},
                      KeymapCase{"another letter", {XK_a}, 'D', false},
                      KeymapCase{"among others", {XK_a, XK_w, XK_Right}, 0x27, true},
                      KeymapCase{"either shift", {XK_Shift_R}, 0x10, true},
                      KeymapCase{"keypad without NumLock", {XK_KP_End}, 0x23, true},
                      KeymapCase{"keypad with NumLock", {XK_KP_End}, 0x61, true},
                      KeymapCase{"keypad minus", {XK_KP_Subtract}, 0x6D, true},
                      KeymapCase{"escape is not d", {XK_Escape}, 'D', false}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
