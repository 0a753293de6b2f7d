// The form's key table, popup and menu commands, driven through the real window.
#include "platform/x11_display.h"
#include "tests/app/form_fixture.h"

#include <GL/gl.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace {

constexpr int VK_SHIFT = 16;

GLint polygonMode() {
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    return modes[0];
}

} // namespace

class FormEvents : public FormTest {
  protected:
    // Every event the user connection sent is in the form's queue before it pumps.
    void deliver() {
        flush();
        XSync(x11Display(), False);
        pump();
    }
};

TEST_F(FormEvents, FirstResizeRanWhileShowing) {
    EXPECT_DOUBLE_EQ(form_->aspect, 312.0 / 213.0);
    EXPECT_EQ(form_->window()->clientWidth(), 312);
    EXPECT_EQ(form_->window()->clientHeight(), 213);
}

TEST_F(FormEvents, SeveralKeysHeldReadOneTogether) {
    key(XK_w, true);
    key(XK_Left, true);
    key(XK_KP_Subtract, true);
    deliver();
    EXPECT_EQ(form_->keys[87], 1);
    EXPECT_EQ(form_->keys[37], 1);
    EXPECT_EQ(form_->keys[109], 1);
    key(XK_Left, false);
    deliver();
    EXPECT_EQ(form_->keys[87], 1);
    EXPECT_EQ(form_->keys[37], 0);
    EXPECT_EQ(form_->keys[109], 1);
    key(XK_w, false);
    key(XK_KP_Subtract, false);
    deliver();
    EXPECT_EQ(form_->keys[87], 0);
    EXPECT_EQ(form_->keys[109], 0);
}

TEST_F(FormEvents, PressAndReleaseInOnePumpLeaveZero) {
    key(XK_Escape, true);
    key(XK_Escape, false);
    deliver();
    EXPECT_EQ(form_->keys[27], 0);
}

TEST_F(FormEvents, ShiftStatePlaysNoPart) {
    key(XK_Shift_L, true);
    key(XK_w, true);
    deliver();
    EXPECT_EQ(form_->keys[87], 1);
    EXPECT_EQ(form_->keys[VK_SHIFT], 1);
    key(XK_w, false);
    key(XK_Shift_L, false);
    deliver();
    EXPECT_EQ(form_->keys[87], 0);
}

TEST_F(FormEvents, HeldKeyStaysDownAcrossPumps) {
    key(XK_d, true);
    flush();
    // Long enough for the server's auto-repeat to start; a repeat must never read as a release.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < end) {
        deliver();
        ASSERT_EQ(form_->keys[68], 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    key(XK_d, false);
    deliver();
    EXPECT_EQ(form_->keys[68], 0);
}

TEST_F(FormEvents, LeftAndMiddleReleasesOpenNoMenu) {
    // Both return at once: no popup keeps control.
    form_->onMouseUp(1, 20, 20);
    form_->onMouseUp(4, 20, 20);
    EXPECT_FALSE(form_->contextMenu().checked(FrmMain::mnuLighting));
    EXPECT_FALSE(form_->contextMenu().checked(FrmMain::mnuWireframe));
}

TEST_F(FormEvents, RightReleaseOpensTheMenuAndAChoiceRunsItsCommand) {
    // The user: wait for the popup to grab the keyboard, then choose the second item.
    std::thread user([this] {
        Display* d = XOpenDisplay(nullptr);
        for (int i = 0; i < 500; ++i) {
            if (XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync,
                              CurrentTime) == AlreadyGrabbed) {
                break;
            }
            XUngrabKeyboard(d, CurrentTime);
            XSync(d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (KeySym k : {XK_Down, XK_Down, XK_Return}) {
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, CurrentTime);
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), False, CurrentTime);
        }
        XSync(d, False);
        XCloseDisplay(d);
    });
    pointerTo(50, 40);
    button(3, true);
    button(3, false);
    deliver(); // the release opens the menu; pump returns once the choice is made
    user.join();
    EXPECT_TRUE(form_->contextMenu().checked(FrmMain::mnuWireframe));
    EXPECT_EQ(polygonMode(), GL_LINE);
    EXPECT_FALSE(form_->contextMenu().checked(FrmMain::mnuLighting));
}

TEST_F(FormEvents, EachCommandTogglesItsMarkAndGlState) {
    EXPECT_EQ(polygonMode(), GL_FILL);
    form_->clickWireframe();
    EXPECT_TRUE(form_->contextMenu().checked(FrmMain::mnuWireframe));
    EXPECT_EQ(polygonMode(), GL_LINE);
    form_->clickWireframe();
    EXPECT_FALSE(form_->contextMenu().checked(FrmMain::mnuWireframe));
    EXPECT_EQ(polygonMode(), GL_FILL);

    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    form_->clickLighting();
    EXPECT_TRUE(form_->contextMenu().checked(FrmMain::mnuLighting));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    form_->clickLighting();
    EXPECT_FALSE(form_->contextMenu().checked(FrmMain::mnuLighting));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(FormEvents, MinimizedWindowChangesNothingOnResize) {
    const ::Window w = xWindow();
    const Atom wmState = XInternAtom(user_, "WM_STATE", False);
    const long iconic[2] = {3 /* IconicState */, 0};
    XChangeProperty(user_, w, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(iconic), 2);
    XResizeWindow(user_, w, 500, 100);
    deliver();
    EXPECT_DOUBLE_EQ(form_->aspect, 312.0 / 213.0);

    // Restored: the next resize takes the new size.
    const long normal[2] = {1 /* NormalState */, 0};
    XChangeProperty(user_, w, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(normal), 2);
    flush();
    XSync(x11Display(), False);
    form_->onResize();
    EXPECT_DOUBLE_EQ(form_->aspect, 5.0);
}
