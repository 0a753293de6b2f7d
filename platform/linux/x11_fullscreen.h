// Full screen for the viewer's X window.
#pragma once

#include "platform/linux/x11_device_context.h"

// Through the window manager's _NET_WM_STATE_FULLSCREEN where one runs and offers it; without
// one the window is moved over the whole screen and later put back where it was. The new size
// arrives as an ordinary resize.
void setX11Fullscreen(DeviceContext& dc, bool on);

// The window's _NET_WM_STATE changed: the window manager's word on full screen holds.
void noteX11WindowState(DeviceContext& dc);
