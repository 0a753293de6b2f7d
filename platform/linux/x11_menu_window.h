// The X side of the popup menu, behind plain types (see x11_device_context.h).
#pragma once

#include "platform/linux/x11_device_context.h"

#include <string>
#include <vector>

// WM_NAME of the popup's window from the moment it takes input until it closes, so that it
// can be found from outside.
inline constexpr const char* popupMenuWindowName = "QUOR_POPUP";

// Opens the menu at the owner's client point (x, y) and runs it modally on the shared
// display; returns the chosen item's index, or -1 when the menu is dismissed. Events of
// other windows stay queued.
int trackX11PopupMenu(const DeviceContext& owner, const std::vector<std::string>& captions,
                      const std::vector<bool>& checked, int x, int y);
