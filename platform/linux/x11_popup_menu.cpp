// Opening the popup menu on X11: a modal menu window of our own.
#include "platform/popup_menu.h"

#include "platform/linux/x11_menu_window.h"
#include "platform/window.h"

int PopupMenu::track(Window& window, int x, int y) {
    return trackX11PopupMenu(*window.hdc(), captions_, checked_, x, y);
}
