// A second X connection that plays the user: keys, buttons and window-manager actions on
// the window with a given caption. No Xlib type shows here: Xlib's Window would clash with
// the platform's.
#pragma once

#include <memory>
#include <thread>
#include <vector>

class XUser {
  public:
    // Connects and finds the top-level window by its caption, giving it the keyboard focus.
    explicit XUser(const char* caption);
    ~XUser();
    bool found() const;

    void key(unsigned long keysym, bool down);
    void button(int number, bool down);
    void pointerTo(int x, int y); // client pixels of the window
    void setWmState(long state);  // as a window manager would: 1 normal, 3 iconic
    void resizeWindow(int width, int height);
    // Everything sent so far has been processed and has reached the viewer's own connection.
    void sync();
    // Waits for a popup to take the keyboard, then types the keys.
    static std::thread answerPopup(std::vector<unsigned long> keysyms);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
