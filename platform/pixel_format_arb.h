// WGL_ARB_pixel_format: the attributes the viewer asks with, on both systems (the Windows
// headers do not define them), and on Linux the layer's own wglChoosePixelFormatARB, over the
// display's GLX framebuffer configurations (on Windows the driver's, reached by name).
#pragma once

#include "platform/winapi.h"

// The WGL_ARB_pixel_format and WGL_ARB_multisample attributes that are understood.
constexpr int WGL_DRAW_TO_WINDOW_ARB = 0x2001;
constexpr int WGL_ACCELERATION_ARB = 0x2003;
constexpr int WGL_SUPPORT_OPENGL_ARB = 0x2010;
constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
constexpr int WGL_COLOR_BITS_ARB = 0x2014;
constexpr int WGL_ALPHA_BITS_ARB = 0x201B;
constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
constexpr int WGL_STENCIL_BITS_ARB = 0x2023;
constexpr int WGL_NO_ACCELERATION_ARB = 0x2025;
constexpr int WGL_GENERIC_ACCELERATION_ARB = 0x2026;
constexpr int WGL_FULL_ACCELERATION_ARB = 0x2027;
constexpr int WGL_SAMPLE_BUFFERS_ARB = 0x2041;
constexpr int WGL_SAMPLES_ARB = 0x2042;

#if !defined(_WIN32)
// Writes up to maxFormats 1-based pixel format indices (the numbering of ChoosePixelFormat)
// of the configurations that meet every attribute of the zero-ended list, best match first
// (the fewest samples, then the fewest colour, depth and stencil bits), and their number to
// *numFormats. Booleans and the acceleration must match exactly, bit counts are minimums.
// Returns 0 for an attribute it does not know; the float list is read but must be empty.
// Reached through call thunks, which keep the stack only 4-byte aligned: it realigns.
BOOL __attribute__((stdcall, force_align_arg_pointer))
wglChoosePixelFormatARB(HDC hdc, const int* intAttributes, const float* floatAttributes,
                        unsigned maxFormats, int* formats, unsigned* numFormats);
#endif
