// Windows virtual-key codes, the key codes of the window's key events and of the form's key
// table on both systems: Windows passes its own, the X11 key table maps keysyms to them.
// Letters and digits are their upper-case ASCII codes ('A', '0').
#pragma once

constexpr int vkBack = 0x08;
constexpr int vkTab = 0x09;
constexpr int vkClear = 0x0C;
constexpr int vkReturn = 0x0D;
constexpr int vkShift = 0x10;
constexpr int vkControl = 0x11;
constexpr int vkMenu = 0x12; // Alt
constexpr int vkPause = 0x13;
constexpr int vkCapital = 0x14; // Caps Lock
constexpr int vkEscape = 0x1B;
constexpr int vkSpace = 0x20;
constexpr int vkPrior = 0x21; // Page Up
constexpr int vkNext = 0x22;  // Page Down
constexpr int vkEnd = 0x23;
constexpr int vkHome = 0x24;
constexpr int vkLeft = 0x25;
constexpr int vkUp = 0x26;
constexpr int vkRight = 0x27;
constexpr int vkDown = 0x28;
constexpr int vkSelect = 0x29;
constexpr int vkExecute = 0x2B;
constexpr int vkSnapshot = 0x2C; // Print
constexpr int vkInsert = 0x2D;
constexpr int vkDelete = 0x2E;
constexpr int vkHelp = 0x2F;
constexpr int vkLWin = 0x5B;
constexpr int vkRWin = 0x5C;
constexpr int vkApps = 0x5D;    // the menu key
constexpr int vkNumpad0 = 0x60; // to vkNumpad0 + 9
constexpr int vkMultiply = 0x6A;
constexpr int vkAdd = 0x6B; // keypad plus
constexpr int vkSeparator = 0x6C;
constexpr int vkSubtract = 0x6D; // keypad minus
constexpr int vkDecimal = 0x6E;
constexpr int vkDivide = 0x6F;
constexpr int vkF1 = 0x70; // to vkF1 + 23, F24
constexpr int vkF11 = 0x7A;
constexpr int vkF12 = 0x7B;
constexpr int vkNumLock = 0x90;
constexpr int vkScroll = 0x91;
// Punctuation, by the key of a US layout.
constexpr int vkOem1 = 0xBA; // ; :
constexpr int vkOemPlus = 0xBB;
constexpr int vkOemComma = 0xBC;
constexpr int vkOemMinus = 0xBD;
constexpr int vkOemPeriod = 0xBE;
constexpr int vkOem2 = 0xBF;   // / ?
constexpr int vkOem3 = 0xC0;   // ` ~
constexpr int vkOem4 = 0xDB;   // [ {
constexpr int vkOem5 = 0xDC;   // \ |
constexpr int vkOem6 = 0xDD;   // ] }
constexpr int vkOem7 = 0xDE;   // ' "
constexpr int vkOem102 = 0xE2; // < >, the extra key of ISO keyboards
