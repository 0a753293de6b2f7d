// The popup menu's captions and placement, without X.
#pragma once

#include <string>

// A caption as shown: "&Lighting" is "Lighting" with its mnemonic 'L' at index 0.
// "&&" shows one '&'. mnemonic is -1 when the caption has none.
struct MenuCaption {
    std::string text;
    int mnemonic = -1;
};

MenuCaption parseMenuCaption(const std::string& caption);

// The mnemonic letter of a caption in lower case, 0 when none.
char menuMnemonicKey(const MenuCaption& caption);

struct PopupPlace {
    int x, y;
};

// Where a width x height popup opened at (x, y) of a screenWidth x screenHeight screen goes:
// down and right of the point, flipped to the left or upwards where it would leave the
// screen, and never off its top-left corner.
PopupPlace placePopup(int x, int y, int width, int height, int screenWidth, int screenHeight);
