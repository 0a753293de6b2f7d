/*
 * Asks the server for the map state; a null context, window or display counts as not shown, as
 * does an unmapped ancestor.
 */
#include "tests/support/x11_window_shown.h"

#include "platform/linux/x11_device_context.h"
#include "platform/linux/x11_display.h"

bool isX11WindowShown(HDC hdc) {
    Display* display = x11Display();
    const ::Window window = hdc ? hdc->window : 0;
    XWindowAttributes attributes{};
    return display && window != 0 && XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}
