// A GL context made the viewer's way (the platform layer's window, pixel format and context) on
// a shown window, current for tests that check GL state and pixels. Free of X and GL headers:
// Xlib's macros must not reach the test framework, and Xlib's `Window` type must not meet the
// layer's Window class.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class GlTestContext {
  public:
    static constexpr int width = 320;
    static constexpr int height = 240;

    // Opens the window, shows it and makes a double-buffered RGBA context with a depth buffer
    // current; ok() tells whether all of it worked (the reason is on stderr when not).
    GlTestContext();
    ~GlTestContext(); // releases and deletes the context, then destroys the window
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool ok() const;
    bool makeCurrent();
    bool release(); // afterwards no context is current on this thread
    void swap();

    // The back buffer's colour at (x, y), y counted from the bottom.
    std::array<std::uint8_t, 3> pixel(int x, int y) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
