// Menu captions with mnemonics, and keeping a popup on the screen.
#include "platform/linux/x11_menu_layout.h"

#include <algorithm>
#include <cctype>

MenuCaption parseMenuCaption(const std::string& caption) {
    MenuCaption result;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A '&' that ends the caption marks nothing and is shown. Only the first marked letter
        // counts: "&a&b" becomes "ab" with mnemonic 0.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && result.mnemonic < 0)
                result.mnemonic = int(result.text.size());
        }
        result.text += caption[i];
    }
    return result;
}

char menuMnemonicKey(const MenuCaption& caption) {
    if (caption.mnemonic < 0)
        return 0;
    // tolower is undefined for negative values, which a plain char may hold.
    return char(std::tolower(static_cast<unsigned char>(caption.text[caption.mnemonic])));
}

PopupPlace placePopup(int x, int y, int width, int height, int screenWidth, int screenHeight) {
    PopupPlace place{x, y};
    if (place.x + width > screenWidth)
        place.x = x - width;
    if (place.y + height > screenHeight)
        place.y = y - height;
    // An opening at x 1900, 200 wide on a 1920 screen, flips to 1700. For a popup wider than the
    // screen the inner minimum is negative, and 0 wins.
    place.x = std::max(0, std::min(place.x, screenWidth - width));
    place.y = std::max(0, std::min(place.y, screenHeight - height));
    return place;
}
