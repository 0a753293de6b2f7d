// The key table, built once from keysyms to virtual-key codes.
#include "platform/linux/x11_keys.h"

#include "platform/keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <unordered_map>

namespace {

using KeyTable = std::unordered_map<KeySym, int>;

// The loops rely on letters, digits and function keys having consecutive keysyms as well as
// consecutive codes: XK_a + 2 is XK_c and gives 'C'. Several keysyms may share one code, as both
// Shift keys do, so the table cannot be turned round to find the key for a code.
KeyTable buildKeyTable() {
    KeyTable table;
    for (int i = 0; i < 26; ++i) {
        table[XK_a + i] = 'A' + i;
        table[XK_A + i] = 'A' + i;
    }
    for (int i = 0; i < 10; ++i) {
        table[XK_0 + i] = '0' + i;
        table[XK_KP_0 + i] = vkNumpad0 + i;
    }
    for (int i = 0; i < 24; ++i)
        table[XK_F1 + i] = vkF1 + i; // to F24
    const struct {
        KeySym keysym;
        int code;
    } named[] = {
        {XK_BackSpace, vkBack},
        {XK_Tab, vkTab},
        {XK_ISO_Left_Tab, vkTab},
        {XK_Clear, vkClear},
        {XK_Return, vkReturn},
        {XK_Shift_L, vkShift},
        {XK_Shift_R, vkShift},
        {XK_Control_L, vkControl},
        {XK_Control_R, vkControl},
        {XK_Alt_L, vkMenu},
        {XK_Alt_R, vkMenu},
        {XK_Meta_L, vkMenu},
        {XK_Meta_R, vkMenu},
        {XK_ISO_Level3_Shift, vkMenu},
        {XK_Pause, vkPause},
        {XK_Caps_Lock, vkCapital},
        {XK_Escape, vkEscape},
        {XK_space, vkSpace},
        {XK_Prior, vkPrior},
        {XK_Next, vkNext},
        {XK_End, vkEnd},
        {XK_Home, vkHome},
        {XK_Left, vkLeft},
        {XK_Up, vkUp},
        {XK_Right, vkRight},
        {XK_Down, vkDown},
        {XK_Select, vkSelect},
        {XK_Execute, vkExecute},
        {XK_Print, vkSnapshot},
        {XK_Insert, vkInsert},
        {XK_Delete, vkDelete},
        {XK_Help, vkHelp},
        {XK_Super_L, vkLWin},
        {XK_Super_R, vkRWin},
        {XK_Menu, vkApps},
        {XK_Num_Lock, vkNumLock},
        {XK_Scroll_Lock, vkScroll},
        // The keypad with NumLock off acts as the navigation keys.
        {XK_KP_Insert, vkInsert},
        {XK_KP_End, vkEnd},
        {XK_KP_Down, vkDown},
        {XK_KP_Next, vkNext},
        {XK_KP_Left, vkLeft},
        {XK_KP_Begin, vkClear},
        {XK_KP_Right, vkRight},
        {XK_KP_Home, vkHome},
        {XK_KP_Up, vkUp},
        {XK_KP_Prior, vkPrior},
        {XK_KP_Delete, vkDelete},
        {XK_KP_Enter, vkReturn},
        {XK_KP_Space, vkSpace},
        {XK_KP_Tab, vkTab},
        {XK_KP_Multiply, vkMultiply},
        {XK_KP_Add, vkAdd},
        {XK_KP_Separator, vkSeparator},
        {XK_KP_Subtract, vkSubtract},
        {XK_KP_Decimal, vkDecimal},
        {XK_KP_Divide, vkDivide},
        // Punctuation, by the key of a US layout; < > is the extra ISO key.
        {XK_semicolon, vkOem1},
        {XK_colon, vkOem1},
        {XK_equal, vkOemPlus},
        {XK_plus, vkOemPlus},
        {XK_comma, vkOemComma},
        {XK_less, vkOem102},
        {XK_minus, vkOemMinus},
        {XK_underscore, vkOemMinus},
        {XK_period, vkOemPeriod},
        {XK_greater, vkOem102},
        {XK_slash, vkOem2},
        {XK_question, vkOem2},
        {XK_grave, vkOem3},
        {XK_asciitilde, vkOem3},
        {XK_bracketleft, vkOem4},
        {XK_braceleft, vkOem4},
        {XK_backslash, vkOem5},
        {XK_bar, vkOem5},
        {XK_bracketright, vkOem6},
        {XK_braceright, vkOem6},
        {XK_apostrophe, vkOem7},
        {XK_quotedbl, vkOem7},
    };
    for (const auto& key : named)
        table[key.keysym] = key.code;
    return table;
}

// The range spans the keypad's navigation keysyms as well as its digits, so it holds for either
// NumLock meaning of a key.
bool isKeypad(KeySym keysym) {
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

} // namespace

int virtualKeyFromKeysym(KeySym keysym) {
    // Built on the first call and only read afterwards.
    static const KeyTable table = buildKeyTable();
    const auto found = table.find(keysym);
    return found == table.end() ? 0 : found->second;
}

namespace {

// Reads group 0 whatever layout group is active, so codes follow the first layout. Level 0 is the
// unshifted keysym and level 1 holds a keypad key's digit: a key with XK_KP_Home and XK_KP_7 gives
// vkHome with NumLock off and vkNumpad0 + 7 with it on.
int virtualKeyFromKeycode(Display* display, KeyCode keycode, bool numLockOn) {
    KeySym keysym = XkbKeycodeToKeysym(display, keycode, 0, 0);
    if (numLockOn && isKeypad(keysym)) {
        const KeySym digit = XkbKeycodeToKeysym(display, keycode, 0, 1);
        // A key whose second level is not a keypad keysym keeps its first one.
        if (isKeypad(digit))
            keysym = digit;
    }
    return virtualKeyFromKeysym(keysym);
}

} // namespace

int virtualKeyFromEvent(Display* display, const XKeyEvent& event) {
    const KeyCode keycode = KeyCode(event.keycode);
    bool numLockOn = false;
    // NumLock changes the meaning of keypad keys alone, so other keys skip the modifier lookup.
    if (isKeypad(XkbKeycodeToKeysym(display, keycode, 0, 0))) {
        // Which modifier bit carries NumLock depends on the keyboard map, so it is asked for. A
        // result of 0 means none does, and NumLock then counts as off.
        const unsigned numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
        numLockOn = numLock && (event.state & numLock);
    }
    return virtualKeyFromKeycode(display, keycode, numLockOn);
}

bool keymapHoldsVirtualKey(Display* display, const char* keymap, int virtualKey) {
    // X keycodes start at 8. Keycode 38 is bit 6 of byte 4. The scan covers the whole map because
    // more than one key can give the same code, so either Shift key answers for vkShift. Do not
    // ask for code 0: a held key that has no code would match it.
    for (int keycode = 8; keycode < 256; ++keycode) {
        if (!(keymap[keycode / 8] & (1 << (keycode % 8))))
            continue;
        // NumLock may have changed while the key-downs went elsewhere: either meaning counts.
        for (const bool numLockOn : {false, true})
            if (virtualKeyFromKeycode(display, KeyCode(keycode), numLockOn) == virtualKey)
                return true;
    }
    return false;
}
