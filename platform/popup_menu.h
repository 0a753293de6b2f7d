// A hidden menu opened as a popup; items carry check marks.
#pragma once

#include <string>
#include <vector>

class Window;

class PopupMenu {
  public:
    // Captions use '&' before the mnemonic letter, as in "&Lighting".
    explicit PopupMenu(std::vector<std::string> captions);

    bool checked(int item) const;
    void setChecked(int item, bool on);

    // Opens at (x, y) in client pixels of the window and keeps control until an item is
    // chosen (its index is returned) or the menu is dismissed (-1).
    int track(Window& window, int x, int y);

  private:
    std::vector<std::string> captions_;
    std::vector<bool> checked_;
};
