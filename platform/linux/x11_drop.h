// Files dropped on the window by the XDND protocol (version 5): the window says it takes drops,
// answers the source's messages, and reads the drop's text/uri-list through the selection.
#pragma once

#include "platform/linux/x11_device_context.h"

#include <X11/Xlib.h>

#include <string>

// XdndAware on the window.
void advertiseX11Drop(Display* display, ::Window window);

// Handles one XDND client message (enter, position, leave, drop); false for any other message.
bool handleX11DropMessage(Display* display, DeviceContext& dc, const XClientMessageEvent& message);

// Reads the dropped list that a SelectionNotify brings and tells the source the drop is over;
// false when the event is no answer to a drop. *path: the first local file of the list, empty
// when it names none.
bool readX11Drop(Display* display, DeviceContext& dc, const XSelectionEvent& selection,
                 std::string* path);
