// The form's key table, popup and menu commands, driven through the real window.
#include "platform/keys.h"
#include "tests/app/form_fixture.h"
#include "tests/support/bound.h"

#include <GL/gl.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// GL answers this query with two values, front and back, so the array needs room for both although
// only the front mode is returned.
GLint polygonMode() {
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    return modes[0];
}

} // namespace

using FormEvents = FormTest;

TEST_F(FormEvents, FirstResizeRanWhileShowing) {
    // No resize has been sent by the test, so an aspect that is already set shows that opening the
    // window ran the handler.
    EXPECT_DOUBLE_EQ(form_->aspect, 312.0 / 213.0);
    EXPECT_EQ(form_->window()->clientWidth(), 312);
    EXPECT_EQ(form_->window()->clientHeight(), 213);
}

TEST_F(FormEvents, LargestSizeIsWhatGlDrawsAndNoMoreThan8192) {
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    ASSERT_GT(dims[0], 0);
    int width = 0, height = 0;
    user_.maxSize(window_, &width, &height);
    // The smaller limit wins: a GL maximum of 16384 gives 8192, while one of 4096 stays 4096.
    EXPECT_EQ(width, std::min(dims[0], 8192));
    EXPECT_EQ(height, std::min(dims[1], 8192));
}

TEST_F(FormEvents, SeveralKeysHeldReadOneTogether) {
    user_.keyDown(XK_w);
    user_.keyDown(XK_Left);
    user_.keyDown(XK_KP_Subtract);
    deliver();
    // The table is indexed by virtual key, so the lower-case w keysym lands in the entry of the
    // capital letter.
    EXPECT_EQ(form_->keys['W'], 1);
    EXPECT_EQ(form_->keys[vkLeft], 1);
    EXPECT_EQ(form_->keys[vkSubtract], 1);
    user_.keyUp(XK_Left);
    deliver();
    EXPECT_EQ(form_->keys['W'], 1);
    EXPECT_EQ(form_->keys[vkLeft], 0);
    EXPECT_EQ(form_->keys[vkSubtract], 1);
    user_.keyUp(XK_w);
    user_.keyUp(XK_KP_Subtract);
    deliver();
    EXPECT_EQ(form_->keys['W'], 0);
    EXPECT_EQ(form_->keys[vkSubtract], 0);
}

TEST_F(FormEvents, PressAndReleaseInOnePumpLeaveZero) {
    user_.keyDown(XK_w);
    user_.keyUp(XK_w);
    deliver();
    EXPECT_EQ(form_->keys['W'], 0);
    EXPECT_TRUE(form_->loopGoesOn());
}

// The key table cannot show this tap, as its entry is back at 0 when the pump returns. The form
// must remember the Escape press apart from the table for loopGoesOn to turn false.
TEST_F(FormEvents, EscapeTappedWithinOnePumpStillEndsTheLoop) {
    user_.keyDown(XK_Escape);
    user_.keyUp(XK_Escape);
    user_.keyDown(XK_w); // what comes after it in the same pump changes nothing
    deliver();
    EXPECT_EQ(form_->keys[vkEscape], 0);
    EXPECT_EQ(form_->keys['W'], 1);
    EXPECT_FALSE(form_->loopGoesOn());
    // The faked press is held by the X server, not by the form, so it is let go here; otherwise
    // the key could still be down for the next test on that server.
    user_.keyUp(XK_w);
}

// Keys held when the keyboard goes elsewhere: their key-ups never reach the window.
TEST_F(FormEvents, FocusGivenToAnotherWindowReleasesEveryKey) {
    user_.keyDown(XK_w);
    user_.keyDown(XK_Right);
    deliver();
    // Both keys must first be seen down, or the zeros after the focus change would prove nothing.
    ASSERT_EQ(form_->keys['W'], 1);
    ASSERT_EQ(form_->keys[vkRight], 1);
    const unsigned long other = user_.createWindow("another program");
    user_.focus(other);
    deliver();
    EXPECT_EQ(form_->keys['W'], 0);
    EXPECT_EQ(form_->keys[vkRight], 0);
    // Sent while the other window has the focus, so these releases do not go to the form; the
    // entries were already cleared by the loss of focus itself.
    user_.keyUp(XK_w);
    user_.keyUp(XK_Right);
    user_.focus(window_); // back again: nothing is held
    deliver();
    EXPECT_EQ(form_->keys['W'], 0);
    EXPECT_EQ(form_->keys[vkRight], 0);
    user_.destroy(other);
}

TEST_F(FormEvents, MinimizedWithAKeyHeldReleasesIt) {
    user_.keyDown(XK_d);
    deliver();
    ASSERT_EQ(form_->keys['D'], 1);
    // State 3 is the iconic value of WM_STATE. The test sets it and unmaps the window itself,
    // doing what a window manager does on minimizing.
    user_.setWmState(window_, 3);
    user_.unmap(window_);
    deliver();
    EXPECT_EQ(form_->keys['D'], 0);
    user_.keyUp(XK_d);
}

TEST_F(FormEvents, PopupOpenedWithAKeyHeldReleasesIt) {
    user_.keyDown(XK_d);
    deliver();
    ASSERT_EQ(form_->keys['D'], 1);
    // The user lets go of d while the menu has the keyboard, then dismisses the menu.
    std::thread user([] {
        // This thread has a connection of its own, because the main thread is held inside the pump
        // until the menu closes and cannot send the input that closes it.
        X11Driver hand;
        hand.waitForMappedWindow("QUOR_POPUP", 10000);
        hand.keyUp(XK_d);
        hand.tapKey(XK_Escape);
        hand.sync();
    });
    pointerTo(50, 40);
    user_.click(3);
    {
        const Bound bound(std::chrono::seconds(30), "the pump with the menu open");
        deliver(); // returns once the menu is closed
    }
    user.join();
    // After the join the hand has sent everything, so this second pump would bring a stray Escape
    // or key-up to the form before the checks.
    deliver();
    EXPECT_EQ(form_->keys['D'], 0);
    EXPECT_TRUE(form_->loopGoesOn()) << "the Escape that closed the menu reached the form";
}

TEST_F(FormEvents, ShiftStatePlaysNoPart) {
    user_.keyDown(XK_Shift_L);
    user_.keyDown(XK_w);
    deliver();
    EXPECT_EQ(form_->keys['W'], 1);
    EXPECT_EQ(form_->keys[vkShift], 1);
    user_.keyUp(XK_w);
    user_.keyUp(XK_Shift_L);
    deliver();
    EXPECT_EQ(form_->keys['W'], 0);
}

TEST_F(FormEvents, HeldKeyStaysDownAcrossPumps) {
    user_.keyDown(XK_d);
    sync();
    // Long enough for the server's auto-repeat to start; a repeat must never read as a release.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    // X reports a repeat as a release followed by a press. The table is checked after each pump,
    // so a pair taken literally and split between two pumps would show up as a 0.
    while (std::chrono::steady_clock::now() < end) {
        deliver();
        ASSERT_EQ(form_->keys['D'], 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    user_.keyUp(XK_d);
    deliver();
    EXPECT_EQ(form_->keys['D'], 0);
}

TEST_F(FormEvents, LeftAndMiddleReleasesOpenNoMenu) {
    // Both return at once: no popup keeps control.
    const Bound bound(std::chrono::seconds(20), "a left or middle release");
    // The form's handlers number the middle button 4, whereas the X numbering that user_ takes has
    // it as 2.
    form_->onMouseUp(1, 20, 20);
    form_->onMouseUp(4, 20, 20);
    EXPECT_FALSE(form_->contextMenu().checked(FrmMain::mnuLighting));
    EXPECT_FALSE(form_->contextMenu().checked(FrmMain::mnuWireframe));
}

TEST_F(FormEvents, RightReleaseOpensTheMenuAndAChoiceRunsItsCommand) {
    // The user waits for the menu to be ready for input, then chooses the second item.
    std::thread user([] {
        X11Driver hand;
        // Keys go out only once the popup is mapped; sent earlier, they would reach the form's own
        // window instead of the menu.
        if (hand.waitForMappedWindow("QUOR_POPUP", 10000) != 0) {
            // The menu opens with no item chosen, so the first Down lands on the first item and
            // the second on Wireframe, which Return then runs.
            for (unsigned long k : {XK_Down, XK_Down, XK_Return}) {
                hand.tapKey(k);
            }
        }
        hand.sync();
    });
    pointerTo(50, 40);
    user_.click(3);
    {
        const Bound bound(std::chrono::seconds(30), "the pump with the menu open");
        // The menu runs inside this pump, so the mark and the polygon mode are already changed
        // when it returns and no further pump is needed.
        deliver(); // the release opens the menu; pump returns once the choice is made
    }
    user.join();
    EXPECT_TRUE(form_->contextMenu().checked(FrmMain::mnuWireframe));
    EXPECT_EQ(polygonMode(), GL_LINE);
    EXPECT_FALSE(form_->contextMenu().checked(FrmMain::mnuLighting));
}

// Each command is run twice, since the mark and the GL state must change together in both
// directions; a mark that drifted from the state would show the user the wrong setting.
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
    user_.setWmState(window_, 3);
    user_.resize(window_, 500, 100);
    deliver();
    // The pump has read the 500 by 100 size, but the aspect of the opening size, 312 to 213, is
    // kept while the window is iconic.
    EXPECT_DOUBLE_EQ(form_->aspect, 312.0 / 213.0);

    // Restored: the next resize takes the new size.
    user_.setWmState(window_, 1);
    sync();
    // Called directly, as the window already has its new size and no further resize event is due:
    // 500 / 100 gives 5.
    form_->onResize();
    EXPECT_DOUBLE_EQ(form_->aspect, 5.0);
}

TEST_F(FormEvents, CloseEndsThePassBeforeAnythingIsDrawn) {
    user_.sendDeleteWindow(window_);
    // Only synced, not pumped: the close request has to be still waiting in the queue so that
    // runPass itself meets it.
    sync();
    EXPECT_FALSE(form_->runPass());
    EXPECT_TRUE(form_->quitting);
    EXPECT_FALSE(form_->window()->exists());
}

TEST_F(FormEvents, EscapeHeldEndsTheLoopAfterThePassThatSawIt) {
    form_->loadScene();
    user_.keyDown(XK_Escape);
    sync();
    // Unlike a close request, Escape does not cut the pass short. The pass reports true, and it is
    // loopGoesOn, asked afterwards, that ends the run.
    EXPECT_TRUE(form_->runPass()); // this pass still draws and shows its frame
    EXPECT_EQ(form_->keys[vkEscape], 1);
    EXPECT_FALSE(form_->loopGoesOn()); // and the loop's test then ends the run
    user_.keyUp(XK_Escape);
}

TEST_F(FormEvents, ALeftDragTurnsTheViewAtOnceAndAClickDoesNot) {
    pointerTo(100, 100);
    deliver();
    user_.click(1);
    deliver();
    // The pointer did not move between press and release, so the click leaves the rotation at
    // exactly zero.
    EXPECT_EQ(form_->camera.camRot, (std::array<float, 3>{0, 0, 0}));

    user_.buttonDown(1);
    pointerTo(150, 80); // 50 right, 20 up
    deliver();
    // The view turns by 0.004 per pixel: 50 pixels right give 0.2 about entry 1, and 20 pixels up
    // give 0.08 about entry 0.
    EXPECT_FLOAT_EQ(form_->camera.camRot[1], 0.2f);
    EXPECT_FLOAT_EQ(form_->camera.camRot[0], 0.08f);
    EXPECT_EQ(form_->camera.camVel, (std::array<float, 3>{0, 0, 0})); // no damped rates
    EXPECT_EQ(form_->keys, KeyTable{});

    user_.buttonUp(1);
    pointerTo(20, 20); // released: the pointer moves freely again
    deliver();
    EXPECT_FLOAT_EQ(form_->camera.camRot[1], 0.2f);
    EXPECT_FLOAT_EQ(form_->camera.camRot[0], 0.08f);
}

TEST_F(FormEvents, AFocusLossEndsADrag) {
    form_->onMouseDown(1, 100, 100);
    form_->onFocusLost(); // the release goes to the window that took the focus
    // The same movement turned the view by 0.2 and 0.08 in the drag test above; here the lost
    // focus has ended the drag, so it must do nothing.
    form_->onMouseMove(150, 80);
    EXPECT_EQ(form_->camera.camRot, (std::array<float, 3>{0, 0, 0}));
}

TEST_F(FormEvents, AMiddleDragDoesNotLook) {
    pointerTo(100, 100);
    deliver();
    user_.buttonDown(2);
    pointerTo(140, 130);
    // The release is sent before the pump, so press, movement and release are all handled in one
    // go.
    user_.buttonUp(2);
    deliver();
    EXPECT_EQ(form_->camera.camRot, (std::array<float, 3>{0, 0, 0}));
}

TEST_F(FormEvents, AFunctionKeyActsOnceAPressHoweverLongItRepeats) {
    ASSERT_FALSE(form_->helpShown); // off at start
    for (int repeat = 0; repeat < 3; ++repeat) {
        form_->onKeyDown(vkF1); // a held key repeats its key-down
    }
    EXPECT_TRUE(form_->helpShown);
    EXPECT_EQ(form_->keys[vkF1], 1);
    form_->onKeyUp(vkF1);
    form_->onKeyDown(vkF1);
    EXPECT_FALSE(form_->helpShown);
}

TEST_F(FormEvents, F11SwitchesToTheScreenAndBackThroughTheResize) {
    user_.tapKey(XK_F11);
    int rootWidth = 0, rootHeight = 0;
    user_.rootSize(&rootWidth, &rootHeight);
    // One deadline of five seconds covers both switches, there and back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The new size arrives as a later event than the key, so one pump may not be enough. The loop
    // waits up to 20 ms for input at each turn instead of spinning, and on running out of time it
    // simply returns, leaving the checks after it to fail.
    auto pumpUntilWidth = [&](int width) {
        while (form_->window()->clientWidth() != width &&
               std::chrono::steady_clock::now() < deadline) {
            waitForSharedDisplayInput(20);
            deliver();
        }
    };
    pumpUntilWidth(rootWidth);
    EXPECT_TRUE(form_->window()->isFullscreen());
    EXPECT_EQ(form_->window()->clientHeight(), rootHeight);
    EXPECT_DOUBLE_EQ(form_->aspect, double(rootWidth) / rootHeight);
    GLint viewport[4] = {};
    // Entries 2 and 3 are the viewport's width and height; they show that the resize reached GL
    // and not just the form's own numbers.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], rootWidth);
    EXPECT_EQ(viewport[3], rootHeight);

    user_.tapKey(XK_F11);
    // 312 is the client width before the switch, so leaving full screen must bring back the former
    // size.
    pumpUntilWidth(312);
    EXPECT_FALSE(form_->window()->isFullscreen());
    EXPECT_EQ(form_->window()->clientHeight(), 213);
    EXPECT_DOUBLE_EQ(form_->aspect, 312.0 / 213.0);
}
