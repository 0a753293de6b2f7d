#include "tests/support/x11_window_shown.h"

#include "platform/linux/x11_display.h"

bool isX11WindowShown(unsigned long window) {
    Display* display = x11Display();
    XWindowAttributes attributes{};
    return display && window != 0 && XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}
