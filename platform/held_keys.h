// The keys that the window has reported down and not yet up, by virtual-key code, so that
// they can be held against the keyboard's own state where a key-up may have gone to another
// window without a focus change reaching this one.
#pragma once

#include <bitset>
#include <cstddef>

class HeldKeys {
  public:
    void press(int virtualKey) { held_.set(std::size_t(virtualKey & 0xFF)); }
    void release(int virtualKey) { held_.reset(std::size_t(virtualKey & 0xFF)); }
    void clear() { held_.reset(); }
    bool any() const { return held_.any(); }
    bool holds(int virtualKey) const { return held_.test(std::size_t(virtualKey & 0xFF)); }

    // Lets go of every held key that isDown(virtualKey) says the keyboard no longer holds, and
    // reports each to keyUp(virtualKey); a key still down stays held. Asks nothing when no key
    // is held.
    template <typename IsDown, typename KeyUp> void reconcile(IsDown isDown, KeyUp keyUp) {
        if (!held_.any())
            return;
        for (int key = 0; key < 256; ++key) {
            if (held_.test(std::size_t(key)) && !isDown(key)) {
                held_.reset(std::size_t(key));
                keyUp(key);
            }
        }
    }

  private:
    std::bitset<256> held_;
};
