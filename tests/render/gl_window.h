// A real GL context on a small Xlib window of the test's own (run under a private Xvfb).
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>

class GlWindow {
  public:
    static constexpr int width = 320;
    static constexpr int height = 240;

    // Opens the display, maps the window (waiting, bounded, until it is shown) and makes a
    // double-buffered RGBA context with a depth buffer current. ok() tells whether it worked.
    GlWindow();
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool ok() const;
    void swap();

    // The back buffer's colour at (x, y), y counted from the bottom.
    std::array<std::uint8_t, 3> pixel(int x, int y) const;

  private:
    struct X11; // kept out of the header: Xlib's macros clash with the test framework's names
    std::unique_ptr<X11> x_;
};

// GL state reads in one line.
GLint glInteger(GLenum name);
bool glIsOn(GLenum capability);
std::array<GLfloat, 16> glMatrix(GLenum name);
