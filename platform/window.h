// The viewer's one top-level window: an Xlib window behind a device-context handle on Linux,
// a Win32 window and its device context on Windows.
#pragma once

#include "platform/winapi.h"

#include <memory>
#include <string>

// What the window reports from inside pump(); the form implements these.
class WindowEvents {
  public:
    virtual void onKeyDown(int virtualKey) = 0;
    virtual void onKeyUp(int virtualKey) = 0;
    virtual void onMouseUp(int button, int x, int y) = 0; // buttons 1 left, 2 right, 4 middle
    virtual void onResize() = 0;
    virtual void onUnload() = 0;    // close requested; the window is gone once this returns
    virtual void onFocusLost() = 0; // keyboard focus left the window (a grab included)
    virtual void onMouseDown(int button, int x, int y) = 0; // same button codes as onMouseUp
    virtual void onMouseMove(int x, int y) = 0;             // pointer moved, client pixels
    // A file or folder was dropped on the window (the first of several); ignored unless taken.
    virtual void onDrop(const std::string& path) { (void)path; }

  protected:
    ~WindowEvents() = default;
};

// Why the window system cannot give the viewer an OpenGL window, in the user's words ("cannot
// open the X display ':1'", "the X server has no GLX extension"); empty when nothing is known
// to be missing.
std::string displayFailure();

class Window {
  public:
    // Opens the display; the X window itself is made by SetPixelFormat. Null without a display.
    // The client size is given in pixels at 96 dpi and made that many twips at the display's
    // DPI (see window_size.h).
    static std::unique_ptr<Window> create(const std::string& caption, int clientWidth,
                                          int clientHeight);
    ~Window();

    HDC hdc() const; // the same handle for the window's life
    // Maps the window and waits (bounded) until it is shown; raises the first resize.
    void show(WindowEvents& events);
    void repaint(); // draws the window's frame contents at once (flushes the connection)
    int clientWidth() const;
    int clientHeight() const;
    // The display's pixels per inch (of the window's monitor on Windows), 96 when it says none.
    int dpi() const;
    bool isMinimized() const;
    bool exists() const; // false once a close has destroyed it
    // Full screen through the window manager where one runs, else the window takes the screen.
    void setFullscreen(bool on);
    bool isFullscreen() const;
    // The largest client size the window accepts; a resize beyond it is set back to it.
    void setMaxClientSize(int width, int height);

    // Dispatches every pending event to the handlers, then returns.
    void pump(WindowEvents& events);

  private:
    Window();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend class PopupMenu;
};
