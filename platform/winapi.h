// The Win32, GDI and WGL operations the viewer uses, under their Windows names. On Windows they
// are the system's own (<windows.h>); on Linux the layer implements them in platform/linux:
// the clocks (posix_clock), CallWindowProcA (posix_call_window_proc), VirtualProtect
// (posix_virtual_protect), the pixel formats and contexts (glx_context), wglGetProcAddress
// (glx_proc_address) and MessageBoxA (x11_message_box).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#else

using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using PROC = std::uintptr_t;    // an entry point address; 0 when none
using WNDPROC = std::uintptr_t; // the address of a stdcall window procedure
using HWND = void*;

// A 64-bit count, as the performance counter reports it.
union LARGE_INTEGER {
    struct {
        std::uint32_t LowPart;
        std::int32_t HighPart;
    };
    std::int64_t QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8);

struct DeviceContext; // one per window, the same handle for the window's life
struct GlContext;
using HDC = DeviceContext*;
using HGLRC = GlContext*;

// The documented 40-byte pixel format descriptor.
struct PIXELFORMATDESCRIPTOR {
    std::uint16_t nSize;
    std::uint16_t nVersion;
    std::uint32_t dwFlags;
    std::uint8_t iPixelType;
    std::uint8_t cColorBits;
    std::uint8_t cRedBits;
    std::uint8_t cRedShift;
    std::uint8_t cGreenBits;
    std::uint8_t cGreenShift;
    std::uint8_t cBlueBits;
    std::uint8_t cBlueShift;
    std::uint8_t cAlphaBits;
    std::uint8_t cAlphaShift;
    std::uint8_t cAccumBits;
    std::uint8_t cAccumRedBits;
    std::uint8_t cAccumGreenBits;
    std::uint8_t cAccumBlueBits;
    std::uint8_t cAccumAlphaBits;
    std::uint8_t cDepthBits;
    std::uint8_t cStencilBits;
    std::uint8_t cAuxBuffers;
    std::uint8_t iLayerType;
    std::uint8_t bReserved;
    std::uint32_t dwLayerMask;
    std::uint32_t dwVisibleMask;
    std::uint32_t dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, cDepthBits) == 23);
static_assert(offsetof(PIXELFORMATDESCRIPTOR, dwLayerMask) == 28);

constexpr std::uint32_t PFD_DOUBLEBUFFER = 0x01;
constexpr std::uint32_t PFD_DRAW_TO_WINDOW = 0x04;
constexpr std::uint32_t PFD_SUPPORT_OPENGL = 0x20;
constexpr std::uint8_t PFD_TYPE_RGBA = 0;
constexpr std::uint8_t PFD_MAIN_PLANE = 0;

// Pixel format indices are 1-based positions in the display's GLX framebuffer
// configurations (glXGetFBConfigs), for ChoosePixelFormat and wglChoosePixelFormatARB alike.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd);
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd);
BOOL SwapBuffers(HDC hdc);

HGLRC wglCreateContext(HDC hdc);
BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc); // (nullptr, nullptr) releases the current context
BOOL wglDeleteContext(HGLRC hglrc);

// A stdcall entry point for a name the layer knows while a context is current, else 0.
PROC wglGetProcAddress(const char* name);

// Milliseconds since an arbitrary start, in the steps of a 64 Hz system timer.
std::uint32_t GetTickCount();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Calls proc as a stdcall window procedure with four words and returns its eax.
std::uint32_t CallWindowProcA(WNDPROC proc, std::uint32_t hwnd, std::uint32_t msg,
                              std::uint32_t wParam, std::uint32_t lParam);

constexpr std::uint32_t PAGE_NOACCESS = 0x01;
constexpr std::uint32_t PAGE_READONLY = 0x02;
constexpr std::uint32_t PAGE_READWRITE = 0x04;
constexpr std::uint32_t PAGE_EXECUTE = 0x10;
constexpr std::uint32_t PAGE_EXECUTE_READ = 0x20;
constexpr std::uint32_t PAGE_EXECUTE_READWRITE = 0x40;

// Changes the protection of the pages holding [address, address + size).
BOOL VirtualProtect(void* address, std::size_t size, DWORD newProtect, DWORD* oldProtect);

constexpr std::uint32_t MB_OK = 0x00;
constexpr std::uint32_t MB_ICONERROR = 0x10;
constexpr int IDOK = 1;

// A modal box with the text, the caption, an error icon and an OK button.
int MessageBoxA(HWND owner, const char* text, const char* caption, std::uint32_t type);

#endif

// An entry point's address as the 32-bit word that thunks and jump stubs hold (0 when none),
// whether PROC is a function pointer (Windows) or an address (our own layer).
inline std::int32_t procWord(PROC proc) {
    static_assert(sizeof(PROC) == 4, "entry points are 32-bit addresses");
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(proc));
}

// A window procedure at a 32-bit address, for CallWindowProcA.
inline WNDPROC windowProcAt(std::uint32_t address) {
    return reinterpret_cast<WNDPROC>(static_cast<std::uintptr_t>(address));
}
