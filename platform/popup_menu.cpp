// The popup menu's items and check marks.
#include "platform/popup_menu.h"

#include "platform/window.h"
#include "platform/x11_popup_menu.h"

PopupMenu::PopupMenu(std::vector<std::string> captions)
    : captions_(std::move(captions)), checked_(captions_.size(), false) {}

bool PopupMenu::checked(int item) const {
    return item >= 0 && std::size_t(item) < checked_.size() && checked_[item];
}

void PopupMenu::setChecked(int item, bool on) {
    if (item >= 0 && std::size_t(item) < checked_.size())
        checked_[item] = on;
}

int PopupMenu::track(Window& window, int x, int y) {
    return trackX11PopupMenu(*window.hdc(), captions_, checked_, x, y);
}
