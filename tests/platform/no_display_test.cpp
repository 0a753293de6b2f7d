// Without an X display there is no window, and the GDI and WGL operations fail softly.
#include "platform/popup_menu.h"
#include "platform/winapi.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(NoDisplay, WindowIsNullAndOperationsFail) {
    // The display is opened once per process, on first use: this binary uses none.
    ASSERT_EQ(setenv("DISPLAY", ":65000", 1), 0);
    EXPECT_EQ(Window::create("Quor (MultiTexture)", 312, 213), nullptr);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    EXPECT_EQ(ChoosePixelFormat(nullptr, &pfd), 0);
    EXPECT_FALSE(SetPixelFormat(nullptr, 1, &pfd));
    EXPECT_EQ(wglCreateContext(nullptr), nullptr);
    EXPECT_FALSE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_FALSE(SwapBuffers(nullptr));
    EXPECT_FALSE(wglDeleteContext(nullptr));
}

} // namespace
