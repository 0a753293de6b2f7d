// CallWindowProcA: the trampoline through which generated code is run.
#include "platform/winapi.h"

namespace {
using WindowProc = std::uint32_t
    __attribute__((stdcall)) (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
}

// Calls the address in proc as a stdcall function of four 32-bit words and returns its result; the
// code there must remove those arguments itself.
std::uint32_t CallWindowProcA(WNDPROC proc, std::uint32_t hwnd, std::uint32_t msg,
                              std::uint32_t wParam, std::uint32_t lParam) {
    return reinterpret_cast<WindowProc>(static_cast<std::uintptr_t>(proc))(hwnd, msg, wParam,
                                                                           lParam);
}
