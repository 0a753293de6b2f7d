// A second X connection that looks at and drives the windows of the layer under test, as a
// user and a window manager would. Free of X headers (see platform/linux/x11_device_context.h).
#pragma once

#include <initializer_list>
#include <string>

class X11Driver {
  public:
    X11Driver(); // opens its own connection to $DISPLAY
    ~X11Driver();
    X11Driver(const X11Driver&) = delete;
    X11Driver& operator=(const X11Driver&) = delete;

    bool connected() const;

    std::string wmName(unsigned long window);    // WM_NAME
    std::string netWmName(unsigned long window); // _NET_WM_NAME, UTF-8
    bool hasDeleteProtocol(unsigned long window);
    bool overrideRedirect(unsigned long window);
    void clientSize(unsigned long window, int* width, int* height);
    // The largest size in WM_NORMAL_HINTS; 0 x 0 when none is given.
    void maxSize(unsigned long window, int* width, int* height);
    // The window's client point (x, y) in root coordinates.
    void rootPoint(unsigned long window, int x, int y, int* rootX, int* rootY);
    void rootSize(int* width, int* height);
    // The pixel value (0xRRGGBB on a TrueColor screen) at the window's point.
    unsigned long pixel(unsigned long window, int x, int y);

    void keyDown(unsigned long keysym);
    void keyUp(unsigned long keysym);
    void tapKey(unsigned long keysym);
    void movePointer(int rootX, int rootY);
    void buttonDown(int button);
    void buttonUp(int button);
    void click(int button);
    void sync(); // every request above has reached the server

    // As a window manager does when the close box is clicked.
    void sendDeleteWindow(unsigned long window);
    // The KeymapNotify that follows a FocusIn, with only these keys down.
    void sendKeymap(unsigned long window, std::initializer_list<unsigned long> keysymsDown);
    // As a window manager does when the window is minimized: WM_STATE IconicState and unmap.
    void setWmState(unsigned long window, long state);
    void unmap(unsigned long window);
    void map(unsigned long window);
    void resize(unsigned long window, int width, int height);
    // As another program does: a mapped top-level window of the driver's own, and the keyboard
    // focus given to a window.
    unsigned long createWindow(const std::string& name);
    void focus(unsigned long window);
    void destroy(unsigned long window);
    // Moves the window into an unmapped window of the driver's own, where it cannot be seen.
    void reparentIntoHidden(unsigned long window);

    // A mapped top-level window with that WM_NAME, 0 when there is none.
    unsigned long findMappedWindow(const std::string& name);
    // The same, waiting for it up to timeoutMs.
    unsigned long waitForMappedWindow(const std::string& name, int timeoutMs);
    // Waits up to timeoutMs until no mapped window has that name.
    bool waitUntilGone(const std::string& name, int timeoutMs);

  private:
    void* display_;
};

// The shared display's per-client detectable auto-repeat setting.
bool sharedDisplayHasDetectableAutoRepeat();

// Every event the server has sent to the shared display's connection is in its queue.
void syncSharedDisplay();

// Waits up to timeoutMs for input on the shared display's connection.
void waitForSharedDisplayInput(int timeoutMs);
