// The key table, built once from keysyms to virtual-key codes.
#include "platform/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <unordered_map>

namespace {

using KeyTable = std::unordered_map<KeySym, int>;

// Letters go in under both cases because a virtual-key code names a key, not a character: XK_a and
// XK_A both give 0x41. The loops rely on each run of keysyms being consecutive, as X11 defines
// them.
KeyTable buildKeyTable() {
    KeyTable table;
    for (int i = 0; i < 26; ++i) {
        table[XK_a + i] = 'A' + i;
        table[XK_A + i] = 'A' + i;
    }
    for (int i = 0; i < 10; ++i) {
        table[XK_0 + i] = '0' + i;
        table[XK_KP_0 + i] = 0x60 + i; // VK_NUMPAD0..9
    }
    for (int i = 0; i < 24; ++i)
        table[XK_F1 + i] = 0x70 + i; // VK_F1..F24
    // Several keysyms may share one code. Left and right Shift, Control and Alt collapse into
    // 0x10, 0x11 and 0x12, so a caller cannot tell the sides apart, while the two Super keys keep
    // separate codes.
    const struct {
        KeySym keysym;
        int code;
    } named[] = {
        {XK_BackSpace, 0x08},
        {XK_Tab, 0x09},
        {XK_ISO_Left_Tab, 0x09},
        {XK_Clear, 0x0C},
        {XK_Return, 0x0D},
        {XK_Shift_L, 0x10},
        {XK_Shift_R, 0x10},
        {XK_Control_L, 0x11},
        {XK_Control_R, 0x11},
        {XK_Alt_L, 0x12},
        {XK_Alt_R, 0x12},
        {XK_Meta_L, 0x12},
        {XK_Meta_R, 0x12},
        {XK_ISO_Level3_Shift, 0x12},
        {XK_Pause, 0x13},
        {XK_Caps_Lock, 0x14},
        {XK_Escape, 0x1B},
        {XK_space, 0x20},
        {XK_Prior, 0x21},
        {XK_Next, 0x22},
        {XK_End, 0x23},
        {XK_Home, 0x24},
        {XK_Left, 0x25},
        {XK_Up, 0x26},
        {XK_Right, 0x27},
        {XK_Down, 0x28},
        {XK_Select, 0x29},
        {XK_Execute, 0x2B},
        {XK_Print, 0x2C},
        {XK_Insert, 0x2D},
        {XK_Delete, 0x2E},
        {XK_Help, 0x2F},
        {XK_Super_L, 0x5B},
        {XK_Super_R, 0x5C},
        {XK_Menu, 0x5D},
        {XK_Num_Lock, 0x90},
        {XK_Scroll_Lock, 0x91},
        // The keypad with NumLock off acts as the navigation keys.
        {XK_KP_Insert, 0x2D},
        {XK_KP_End, 0x23},
        {XK_KP_Down, 0x28},
        {XK_KP_Next, 0x22},
        {XK_KP_Left, 0x25},
        {XK_KP_Begin, 0x0C},
        {XK_KP_Right, 0x27},
        {XK_KP_Home, 0x24},
        {XK_KP_Up, 0x26},
        {XK_KP_Prior, 0x21},
        {XK_KP_Delete, 0x2E},
        {XK_KP_Enter, 0x0D},
        {XK_KP_Space, 0x20},
        {XK_KP_Tab, 0x09},
        {XK_KP_Multiply, 0x6A},
        {XK_KP_Add, 0x6B},
        {XK_KP_Separator, 0x6C},
        {XK_KP_Subtract, 0x6D},
        {XK_KP_Decimal, 0x6E},
        {XK_KP_Divide, 0x6F},
        // Punctuation, by the key of a US layout (VK_OEM_*); < > is the extra ISO key.
        {XK_semicolon, 0xBA},
        {XK_colon, 0xBA},
        {XK_equal, 0xBB},
        {XK_plus, 0xBB},
        {XK_comma, 0xBC},
        {XK_less, 0xE2},
        {XK_minus, 0xBD},
        {XK_underscore, 0xBD},
        {XK_period, 0xBE},
        {XK_greater, 0xE2},
        {XK_slash, 0xBF},
        {XK_question, 0xBF},
        {XK_grave, 0xC0},
        {XK_asciitilde, 0xC0},
        {XK_bracketleft, 0xDB},
        {XK_braceleft, 0xDB},
        {XK_backslash, 0xDC},
        {XK_bar, 0xDC},
        {XK_bracketright, 0xDD},
        {XK_braceright, 0xDD},
        {XK_apostrophe, 0xDE},
        {XK_quotedbl, 0xDE},
    };
    for (const auto& key : named)
        table[key.keysym] = key.code;
    return table;
}

// The range takes in both meanings of a keypad key, the navigation keysyms such as XK_KP_End and
// the digits such as XK_KP_1, so one test serves either shift level.
bool isKeypad(KeySym keysym) {
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

} // namespace

// The table is built on the first call and kept for later ones. A keysym without an entry,
// NoSymbol included, gives 0.
int virtualKeyFromKeysym(KeySym keysym) {
    static const KeyTable table = buildKeyTable();
    const auto found = table.find(keysym);
    return found == table.end() ? 0 : found->second;
}

namespace {

// Reads the keysym of the first group at the unshifted level, so neither Shift nor the active
// layout group changes the code of a key. The keypad is the exception: a key with XK_KP_End at
// level 0 and XK_KP_1 at level 1 gives 0x23 with NumLock off and 0x61 with it on.
int virtualKeyFromKeycode(Display* display, KeyCode keycode, bool numLockOn) {
    KeySym keysym = XkbKeycodeToKeysym(display, keycode, 0, 0);
    if (numLockOn && isKeypad(keysym)) {
        const KeySym digit = XkbKeycodeToKeysym(display, keycode, 0, 1);
        // A keypad key whose second level is empty or holds no keypad keysym keeps its first
        // meaning.
        if (isKeypad(digit))
            keysym = digit;
    }
    return virtualKeyFromKeysym(keysym);
}

} // namespace

int virtualKeyFromEvent(Display* display, const XKeyEvent& event) {
    const KeyCode keycode = KeyCode(event.keycode);
    bool numLockOn = false;
    // NumLock matters just for keypad keys, so the modifier lookup is skipped for the rest.
    if (isKeypad(XkbKeycodeToKeysym(display, keycode, 0, 0))) {
        // NumLock has no fixed modifier bit in X, so its mask is asked from the keyboard mapping.
        // A mask of 0 means that no modifier carries it, and the key then counts as NumLock off.
        const unsigned numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
        numLockOn = numLock && (event.state & numLock);
    }
    return virtualKeyFromKeycode(display, keycode, numLockOn);
}

// The keymap is a bit per keycode, 32 bytes as XQueryKeymap fills them: keycode 38 is bit 6 of
// byte 4. Several keycodes can share a virtual key, so the scan runs until one held key matches.
// Pass a nonzero virtualKey, since 0 is also the result for keys without an entry.
bool keymapHoldsVirtualKey(Display* display, const char* keymap, int virtualKey) {
    // X keycodes start at 8; the bits below stand for no key.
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
