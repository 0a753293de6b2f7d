// Opening the popup menu on Windows: the system's own menu, tracked at the pointer.
#include "platform/popup_menu.h"

#include "platform/window.h"

int PopupMenu::track(Window& window, int x, int y) {
    HWND owner = WindowFromDC(window.hdc());
    HMENU menu = CreatePopupMenu();
    if (!owner || !menu)
        return -1;
    for (std::size_t item = 0; item < captions_.size(); ++item) {
        // Command ids start at 1: TrackPopupMenu returns 0 when the menu is dismissed.
        AppendMenuA(menu, MF_STRING, item + 1, captions_[item].c_str());
        CheckMenuItem(menu, UINT(item),
                      MF_BYPOSITION | (checked_[item] ? MF_CHECKED : MF_UNCHECKED));
    }
    POINT at{x, y};
    ClientToScreen(owner, &at);
    SetForegroundWindow(owner); // else the menu does not close when the user clicks elsewhere
    const int chosen =
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
                       at.y, 0, owner, nullptr);
    PostMessageA(owner, WM_NULL, 0, 0);
    DestroyMenu(menu);
    return chosen - 1;
}
