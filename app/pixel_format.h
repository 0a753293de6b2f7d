// The pixel format the window asks for.
#pragma once

#include "platform/winapi.h"

// Double-buffered RGBA, 32 colour bits, 24-bit depth, 8-bit stencil, no accumulation.
PIXELFORMATDESCRIPTOR requestedPixelFormat();
