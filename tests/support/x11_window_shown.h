// Whether the device context's window is mapped and viewable, asked of the layer's display. Free of
// X headers, for source files that use the layer's Window class.
#pragma once

#include "platform/winapi.h"

bool isX11WindowShown(HDC hdc);
