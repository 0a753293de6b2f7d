// The popup menu's items and check marks, the same on both systems.
#include "platform/popup_menu.h"

PopupMenu::PopupMenu(std::vector<std::string> captions)
    : captions_(std::move(captions)), checked_(captions_.size(), false) {}

bool PopupMenu::checked(int item) const {
    return item >= 0 && std::size_t(item) < checked_.size() && checked_[item];
}

void PopupMenu::setChecked(int item, bool on) {
    if (item >= 0 && std::size_t(item) < checked_.size())
        checked_[item] = on;
}
