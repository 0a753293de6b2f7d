// The window, its GLX context and its event pump on a private X server.
#include "app/pixel_format.h"
#include "platform/linux/x11_device_context.h"
#include "platform/window.h"
#include "tests/support/x11_driver.h"

#include <GL/gl.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Records what the pump reports, one line per event.
class RecordingEvents : public WindowEvents {
  public:
    std::vector<std::string> log;
    // These three are counted apart from the log, so tests that compare the whole log are not
    // upset by the resize that show raises or by focus changes.
    int resizes = 0;
    int unloads = 0;
    int focusLosses = 0;
    // The numbers are Windows virtual-key codes, not X keysyms: A is 65 and Escape is 27.
    void onKeyDown(int key) override { log.push_back("down " + std::to_string(key)); }
    void onKeyUp(int key) override { log.push_back("up " + std::to_string(key)); }
    // A release is logged as "mouse" and a press as "press", both with coordinates relative to the
    // client area.
    void onMouseUp(int button, int x, int y) override {
        log.push_back("mouse " + std::to_string(button) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    }
    void onMouseDown(int button, int x, int y) override {
        log.push_back("press " + std::to_string(button) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    }
    void onMouseMove(int x, int y) override {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void onResize() override { ++resizes; }
    void onUnload() override { ++unloads; }
    void onFocusLost() override { ++focusLosses; }
};

// Each test gets a new window that is created but not shown, with its pixel format already set. A
// test calls show itself, then lets the driver act as user or window manager and pumps until the
// recorded events answer.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = Window::create("Quor (MultiTexture)", 312, 213);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use window
        // without checking it.
        ASSERT_TRUE(window) << "no X display";
        ASSERT_TRUE(driver.connected());
        const PIXELFORMATDESCRIPTOR pfd = requestedPixelFormat();
        // The format has to be set before a test calls wglCreateContext on this device context.
        const int format = ChoosePixelFormat(window->hdc(), &pfd);
        ASSERT_GT(format, 0);
        ASSERT_TRUE(SetPixelFormat(window->hdc(), format, &pfd));
    }

    unsigned long xid() const { return window->hdc()->window; }

    // Pumps until the log holds `count` lines, or the bound passes.
    void pumpUntil(std::size_t count, int timeoutMs = 3000) {
        // The steady clock does not jump when the system time is changed, so the bound holds.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Running out of time is not reported here, so callers compare the log afterwards. One
        // pump can add several lines, so the log may also end up longer than count.
        while (events.log.size() < count && std::chrono::steady_clock::now() < deadline) {
            waitForSharedDisplayInput(20);
            window->pump(events);
        }
    }

    // Pumps until the predicate holds, or the bound passes.
    template <typename Condition> bool pumpUntilTrue(Condition condition, int timeoutMs = 3000) {
        // A condition that is false for good turns this into a plain wait of timeoutMs that keeps
        // pumping. Some tests use it that way to let late events arrive.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            // The deadline is looked at only after the condition has failed, so a condition met by
            // the last pump still counts.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            waitForSharedDisplayInput(20);
            window->pump(events);
        }
        return true;
    }

    std::unique_ptr<Window> window;
    X11Driver driver;
    RecordingEvents events;
};

TEST_F(WindowTest, IsCreatedHiddenWithCaptionSizeAndCloseProtocol) {
    EXPECT_TRUE(window->exists());
    // The driver's search gives 0 when no mapped window has this title.
    EXPECT_EQ(driver.findMappedWindow("Quor (MultiTexture)"), 0UL) << "mapped before show";
    EXPECT_EQ(driver.wmName(xid()), "Quor (MultiTexture)");
    // The title is held in two properties: the old WM_NAME and the UTF-8 _NET_WM_NAME that newer
    // window managers prefer.
    EXPECT_EQ(driver.netWmName(xid()), "Quor (MultiTexture)");
    // Without WM_DELETE_WINDOW among its protocols, a window manager would cut the program's
    // connection on close instead of sending a message.
    EXPECT_TRUE(driver.hasDeleteProtocol(xid()));
    int width = 0, height = 0;
    driver.clientSize(xid(), &width, &height);
    EXPECT_EQ(width, 312);
    EXPECT_EQ(height, 213);
}

TEST_F(WindowTest, DeviceContextStaysTheSameHandle) {
    // Taken before show on purpose: contexts are created on this handle while the window is still
    // hidden, and it must go on naming the same window.
    const HDC before = window->hdc();
    window->show(events);
    EXPECT_EQ(window->hdc(), before);
    EXPECT_NE(window->hdc()->window, 0UL);
}

TEST_F(WindowTest, ShowMapsAndRaisesTheFirstResizeOnce) {
    EXPECT_EQ(events.resizes, 0);
    window->show(events);
    // No pump has run yet, so this resize comes from show itself.
    EXPECT_EQ(events.resizes, 1);
    EXPECT_EQ(driver.findMappedWindow("Quor (MultiTexture)"), xid());
    EXPECT_EQ(window->clientWidth(), 312);
    EXPECT_EQ(window->clientHeight(), 213);
    EXPECT_FALSE(window->isMinimized());
    // The round trip brings the events of the map into the queue. Without it the count below could
    // stay at 1 merely because they had not arrived.
    window->repaint();
    window->pump(events);
    EXPECT_EQ(events.resizes, 1) << "the map itself is not a second resize";
}

TEST_F(WindowTest, ContextIsDoubleBufferedRgbaWithDepth24AndStencil8) {
    HGLRC context = wglCreateContext(window->hdc());
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(window->hdc(), context));
    window->show(events);
    // Everything starts at zero or false, so a query that fails cannot pass for the expected
    // depth.
    GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    GLboolean doubleBuffer = GL_FALSE;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(red, 8);
    EXPECT_EQ(green, 8);
    EXPECT_EQ(blue, 8);
    EXPECT_EQ(alpha, 8);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    EXPECT_TRUE(doubleBuffer);
    // The fixed-function pipeline is there: a compatibility context.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A core context would have raised an error for GL_PROJECTION. Errors stay until they are
    // read, so this covers the queries above as well.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glClearColor(0.0f, 1.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(window->hdc()));
    // The context is released before it is deleted, so it is no longer current when it goes.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST_F(WindowTest, KeysAndButtonsComeOutOfThePumpInOrder) {
    window->show(events);
    int rootX = 0, rootY = 0;
    // The pointer is moved in root coordinates, while the log must show the client's own 50,60
    // wherever the window stands.
    driver.rootPoint(xid(), 50, 60, &rootX, &rootY);
    driver.movePointer(rootX, rootY);
    driver.tapKey(XK_a);
    // Shift is reported as a key of its own, 16, and W stays 87 while it is held: the codes name
    // keys, not characters.
    driver.keyDown(XK_Shift_L);
    driver.tapKey(XK_w);
    driver.keyUp(XK_Shift_L);
    driver.tapKey(XK_Escape);
    driver.tapKey(XK_KP_Subtract);
    driver.tapKey(XK_Up);
    driver.click(1);
    // X numbers the middle button 2 and the right one 3. They are reported as 4 and 2, so the log
    // below has 4 before 2.
    driver.click(2);
    driver.click(3);
    driver.click(4); // wheel: ignored
    driver.click(5);
    driver.sync();
    const std::vector<std::string> expected = {
        "move 50,60",    "down 65",       "up 65",         "down 16",       "down 87",
        "up 87",         "up 16",         "down 27",       "up 27",         "down 109",
        "up 109",        "down 38",       "up 38",         "press 1 50,60", "mouse 1 50,60",
        "press 4 50,60", "mouse 4 50,60", "press 2 50,60", "mouse 2 50,60",
    };
    pumpUntil(expected.size());
    // Anything after the expected lines (the wheel) would show up by now too.
    window->pump(events);
    EXPECT_EQ(events.log, expected);
}

TEST_F(WindowTest, ADragReportsEveryMoveAlsoPastTheWindowsEdgeUntilTheRelease) {
    window->show(events);
    auto to = [&](int x, int y) {
        int rootX = 0, rootY = 0;
        driver.rootPoint(xid(), x, y, &rootX, &rootY);
        driver.movePointer(rootX, rootY);
    };
    to(50, 60);
    driver.buttonDown(1);
    to(80, 40);
    // The window is 312 wide, so 400 also shows that coordinates are passed on without being
    // clamped to the client area.
    to(400, 100); // beyond the right edge: the pressed button keeps the pointer's events here
    driver.buttonUp(1);
    to(500, 100); // outside and released: nothing
    driver.sync();
    const std::vector<std::string> expected = {
        "move 50,60", "press 1 50,60", "move 80,40", "move 400,100", "mouse 1 400,100",
    };
    pumpUntil(expected.size());
    window->pump(events);
    EXPECT_EQ(events.log, expected);
}

TEST_F(WindowTest, KeypadGivesDigitsWithNumLockOnAndNavigationKeysWithItOff) {
    window->show(events);
    // The same key gives 35 (End) here and 97 (keypad 1) once NumLock is on, so the lock state has
    // to be taken from the event.
    driver.tapKey(XK_KP_End); // NumLock is off on a fresh server
    driver.tapKey(XK_Num_Lock);
    driver.tapKey(XK_KP_End);
    driver.tapKey(XK_KP_Subtract); // the same with NumLock on or off
    // This also puts NumLock back to off, the state that a later test on the same server starts
    // from.
    driver.tapKey(XK_Num_Lock);
    driver.tapKey(XK_KP_Up);
    driver.sync();
    const std::vector<std::string> expected = {
        "down 35",  "up 35",  "down 144", "up 144", "down 97", "up 97",
        "down 109", "up 109", "down 144", "up 144", "down 38", "up 38",
    };
    pumpUntil(expected.size());
    EXPECT_EQ(events.log, expected);
}

TEST_F(WindowTest, KeyPressedAndReleasedBetweenPumpsGivesBothInOnePump) {
    window->show(events);
    driver.tapKey(XK_Escape);
    driver.sync();
    // The round trip reads every event the server sent before it into the queue.
    window->repaint();
    window->pump(events);
    EXPECT_EQ(events.log, (std::vector<std::string>{"down 27", "up 27"}));
}

TEST_F(WindowTest, HeldKeyRepeatsAsKeyDownsOnly) {
    // Without detectable auto-repeat the X server sends a release before each repeated press, and
    // "up 37" would appear between the downs.
    EXPECT_TRUE(sharedDisplayHasDetectableAutoRepeat());
    window->show(events);
    driver.keyDown(XK_Left);
    driver.sync();
    // The server repeats a held key after its auto-repeat delay (660 ms by default).
    const bool repeated = pumpUntilTrue([&] { return events.log.size() >= 3; }, 3000);
    // The key is let go before the test can skip, so it does not stay held for the next one.
    driver.keyUp(XK_Left);
    driver.sync();
    pumpUntilTrue([&] { return !events.log.empty() && events.log.back() == "up 37"; });
    if (!repeated)
        GTEST_SKIP() << "the X server did not auto-repeat the fake key";
    // Three downs were seen before the release, and the release adds the fourth line.
    ASSERT_GE(events.log.size(), 4U);
    // The last line is the release and is left out. Writing i + 1 on the left avoids subtracting
    // from an unsigned size.
    for (std::size_t i = 0; i + 1 < events.log.size(); ++i)
        EXPECT_EQ(events.log[i], "down 37") << "at " << i;
    EXPECT_EQ(events.log.back(), "up 37");
}

TEST_F(WindowTest, DeleteWindowMessageUnloadsAndDestroysTheWindow) {
    // The context is current when the window closes, so the close happens with rendering still
    // bound to it.
    HGLRC context = wglCreateContext(window->hdc());
    ASSERT_TRUE(wglMakeCurrent(window->hdc(), context));
    window->show(events);
    const unsigned long closed = xid();
    driver.sendDeleteWindow(closed);
    driver.tapKey(XK_a); // after the close: never reported
    driver.sync();
    EXPECT_TRUE(pumpUntilTrue([&] { return events.unloads > 0; }));
    EXPECT_EQ(events.unloads, 1);
    EXPECT_FALSE(window->exists());
    EXPECT_TRUE(driver.waitUntilGone("Quor (MultiTexture)", 2000));
    // Pumping after the window is gone must neither fail nor report a second unload.
    window->pump(events);
    EXPECT_EQ(events.unloads, 1);
    EXPECT_TRUE(events.log.empty());
    // Shutdown after a close: release and delete the context of the vanished window.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST_F(WindowTest, MinimizeAndRestore) {
    window->show(events);
    // What a window manager does on minimize: WM_STATE IconicState and an unmap.
    constexpr long iconicState = 3, normalState = 1;
    // The state is set before the unmap, so the window is already marked iconic when it
    // disappears.
    driver.setWmState(xid(), iconicState);
    driver.unmap(xid());
    // Asked before any pump, so the answer cannot depend on the events having been read.
    EXPECT_TRUE(window->isMinimized());
    window->pump(events);
    EXPECT_EQ(events.resizes, 1) << "minimizing is not a resize";
    driver.setWmState(xid(), normalState);
    driver.map(xid());
    // The first resize came from show and the second comes with the restore.
    EXPECT_TRUE(pumpUntilTrue([&] { return events.resizes == 2; }));
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(WindowTest, NewSizeRaisesAResizeWithThatSize) {
    window->show(events);
    driver.resize(xid(), 400, 300);
    EXPECT_TRUE(pumpUntilTrue([&] { return events.resizes == 2; }));
    EXPECT_EQ(window->clientWidth(), 400);
    EXPECT_EQ(window->clientHeight(), 300);
}

TEST_F(WindowTest, FocusGoingElsewhereIsReportedOnce) {
    window->show(events);
    // Showing the window can move the focus about, so those events are let in first and the count
    // then starts again from zero.
    pumpUntilTrue([&] { return false; }, 50); // what showing raised
    events.focusLosses = 0;
    const unsigned long other = driver.createWindow("another program");
    driver.focus(other);
    EXPECT_TRUE(pumpUntilTrue([&] { return events.focusLosses == 1; }));
    driver.focus(xid());
    // The wait gives a wrong second report time to arrive before the count is checked.
    pumpUntilTrue([&] { return false; }, 50);
    EXPECT_EQ(events.focusLosses, 1) << "taking the focus back is no loss";
    driver.destroy(other);
}

// The log without the auto-repeats of a held key: keys held for long on a busy machine repeat.
std::vector<std::string> withoutRepeats(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    // Holds the "down" lines of the keys that are held at this point of the log.
    std::vector<std::string> down;
    for (const std::string& line : log) {
        if (line.rfind("down ", 0) == 0) {
            // A down for a key already held is a repeat and is dropped. After its "up" the same
            // key counts as a new press.
            if (std::find(down.begin(), down.end(), line) != down.end())
                continue;
            down.push_back(line);
        } else if (line.rfind("up ", 0) == 0) {
            // "up 68" becomes "down 68", the form in which the key was stored.
            down.erase(std::remove(down.begin(), down.end(), "down " + line.substr(3)), down.end());
        }
        out.push_back(line);
    }
    return out;
}

TEST_F(WindowTest, AKeyTheKeyMapNoLongerHoldsIsLetGoAndOneStillDownStaysHeld) {
    window->show(events);
    pumpUntilTrue([&] { return false; }, 50); // what showing raised
    driver.keyDown(XK_d);
    driver.keyDown(XK_Right);
    driver.sync();
    pumpUntilTrue([&] { return withoutRepeats(events.log).size() == 2; });
    // The key map as the focus comes back: d was let go while its key-up went elsewhere.
    driver.sendKeymap(xid(), {XK_Right});
    pumpUntilTrue([&] { return withoutRepeats(events.log).size() == 3; });
    pumpUntilTrue([&] { return false; }, 50); // nothing more
    EXPECT_EQ(withoutRepeats(events.log),
              (std::vector<std::string>{"down 68", "down 39", "up 68"}));
    // Only Right is held now: a key map without it lets it go, once.
    driver.sendKeymap(xid(), {});
    // The second empty map finds nothing held and must not add another "up 39".
    driver.sendKeymap(xid(), {});
    pumpUntilTrue([&] { return withoutRepeats(events.log).size() == 4; });
    pumpUntilTrue([&] { return false; }, 50);
    EXPECT_EQ(withoutRepeats(events.log),
              (std::vector<std::string>{"down 68", "down 39", "up 68", "up 39"}));
    // Both keys are still down on the server, so they are released there for the tests that
    // follow.
    driver.keyUp(XK_Right);
    driver.keyUp(XK_d);
    driver.sync();
}

TEST_F(WindowTest, LargestSizeIsAdvertisedAndAResizeBeyondItIsSetBack) {
    // Set before show, so that the limit is in place when the window is first mapped.
    window->setMaxClientSize(800, 600);
    window->show(events);
    int maxWidth = 0, maxHeight = 0;
    driver.maxSize(xid(), &maxWidth, &maxHeight);
    EXPECT_EQ(maxWidth, 800);
    EXPECT_EQ(maxHeight, 600);
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    // Each side is capped on its own: 900 x 100 becomes 800 x 100, and 640 x 480 passes unchanged.
    for (const Case c : {Case{32767, 32767, 800, 600}, Case{900, 100, 800, 100},
                         Case{640, 480, 640, 480}, Case{100, 5000, 100, 600}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const int resizes = events.resizes;
        driver.resize(xid(), c.width, c.height);
        // Setting the size back is a second change on the server, but only one resize may be
        // reported. The exact comparison would miss its value and time out if one pump raised two.
        EXPECT_TRUE(pumpUntilTrue([&] { return events.resizes == resizes + 1; }));
        // The form never hears of the larger size, and the window has the capped one.
        EXPECT_EQ(window->clientWidth(), c.expectedWidth);
        EXPECT_EQ(window->clientHeight(), c.expectedHeight);
        int width = 0, height = 0;
        // This size comes from the driver, so it shows that the window really was set back and not
        // just reported smaller.
        driver.clientSize(xid(), &width, &height);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
    }
}

} // namespace
