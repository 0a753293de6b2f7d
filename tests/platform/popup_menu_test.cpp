// The popup menu on a private X server, driven from a second connection as a user would.
#include "app/pixel_format.h"
#include "platform/linux/x11_device_context.h"
#include "platform/linux/x11_menu_window.h"
#include "platform/popup_menu.h"
#include "platform/window.h"
#include "tests/support/bound.h"
#include "tests/support/x11_driver.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Colours as 0xRRGGBB, compared directly with what driver.pixel returns.
constexpr unsigned long background = 0xF0F0F0, highlight = 0x0A246A, black = 0x000000,
                        white = 0xFFFFFF;

// Records keys, buttons and the unload in order of arrival. Moves, resizes and focus changes leave
// no entry, so an empty log means that no key, click or close came through.
class NoEvents : public WindowEvents {
  public:
    std::vector<std::string> log;
    void onKeyDown(int key) override { log.push_back("down " + std::to_string(key)); }
    void onKeyUp(int key) override { log.push_back("up " + std::to_string(key)); }
    void onMouseUp(int button, int, int) override {
        log.push_back("mouse " + std::to_string(button));
    }
    void onMouseDown(int button, int, int) override {
        log.push_back("press " + std::to_string(button));
    }
    void onMouseMove(int, int) override {} // the pointer goes where each test needs it
    void onResize() override {}
    void onUnload() override { log.push_back("unload"); }
    void onFocusLost() override {}
};

// Where the open popup is, as the driver sees it.
struct OpenPopup {
    // Zero means that no popup was found.
    unsigned long window = 0;
    // The root position is that of the window's inside, without its border.
    int rootX = 0, rootY = 0, width = 0, height = 0;
    int itemHeight = 0;

    // Root coordinates of the middle of an item.
    int itemX() const { return rootX + width / 2; }
    // The 2 is the edge above the first item. With items 20 high, the middle of item 1 is 2 + 20 +
    // 10 = 32 below rootY.
    int itemY(int item) const { return rootY + 2 + itemHeight * item + itemHeight / 2; }
    int localItemY(int item) const { return 2 + itemHeight * item + itemHeight / 2; }
};

// Waits up to timeoutMs until the popup's pixel at (x, y) has the value.
bool waitForPixel(X11Driver& driver, const OpenPopup& popup, int x, int y, unsigned long value,
                  int timeoutMs = 2000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The pixel is read before the clock, so it is checked at least once even with a timeout of
    // zero.
    while (driver.pixel(popup.window, x, y) != value) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class PopupMenuTest : public ::testing::Test {
  protected:
    // The order matters: the window's device context gets its pixel format before the window is
    // shown. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        window = Window::create("Quor (MultiTexture)", 312, 213);
        ASSERT_TRUE(window) << "no X display";
        const PIXELFORMATDESCRIPTOR pfd = requestedPixelFormat();
        ASSERT_TRUE(SetPixelFormat(window->hdc(), ChoosePixelFormat(window->hdc(), &pfd), &pfd));
        window->show(events);
    }

    // Runs track() at the client point while `drive` acts on the open popup from another
    // connection; a popup that does not appear fails the test (and Escape ends the menu).
    int trackWhile(std::function<void(X11Driver&, const OpenPopup&)> drive, int x = 40,
                   int y = 30) {
        bool appeared = false;
        // track() does not return until the menu ends, so the user's actions have to come from
        // another thread. It captures locals by reference and is joined before they go away.
        std::thread user([&] {
            // A connection of its own; the fixture's driver stays with the test's thread.
            X11Driver driver;
            OpenPopup popup;
            popup.window = driver.waitForMappedWindow(popupMenuWindowName, 3000);
            if (!popup.window) {
                // If the menu is open but was not found, this key ends it, so that track() can
                // return.
                driver.tapKey(XK_Escape);
                return;
            }
            appeared = true;
            driver.rootPoint(popup.window, 0, 0, &popup.rootX, &popup.rootY);
            driver.clientSize(popup.window, &popup.width, &popup.height);
            // Two pixels of edge at the top and two at the bottom are left out: a height of 44
            // with two items gives 20 each.
            popup.itemHeight = (popup.height - 4) / int(captions.size());
            // Kept so that a test can check the geometry after the menu has closed.
            opened = popup;
            // Drawn (and grabbed) once the first item's background is there.
            waitForPixel(driver, popup, popup.width - 2, popup.localItemY(0), background);
            drive(driver, popup);
            driver.sync();
        });
        // Neither an item nor the -1 of a dismissal, so a result that was never assigned cannot
        // pass for either.
        int chosen = -2;
        {
            // The block limits the bound to track() itself; the join below is outside it.
            const Bound bound(std::chrono::seconds(30), "the menu's track()");
            chosen = menu.track(*window, x, y);
        }
        // The thread writes appeared and opened, so they may be read only after the join.
        user.join();
        EXPECT_TRUE(appeared) << "the popup window did not appear";
        EXPECT_EQ(driver.findMappedWindow(popupMenuWindowName), 0UL) << "still open";
        return chosen;
    }

    // The ampersand marks L as the first item's mnemonic; the second item has none. The menu is
    // built from this list, which therefore has to be declared before it.
    std::vector<std::string> captions = {"&Lighting", "Wireframe"};
    PopupMenu menu{captions};
    std::unique_ptr<Window> window;
    X11Driver driver;
    NoEvents events;
    OpenPopup opened;
};

TEST_F(PopupMenuTest, CheckMarksStartClearAndAreKeptPerItem) {
    EXPECT_FALSE(menu.checked(0));
    EXPECT_FALSE(menu.checked(1));
    menu.setChecked(1, true);
    EXPECT_FALSE(menu.checked(0));
    EXPECT_TRUE(menu.checked(1));
    menu.setChecked(1, false);
    EXPECT_FALSE(menu.checked(1));
    // An index outside the list is ignored when set and reads as unchecked, as the two checks
    // below show.
    menu.setChecked(5, true); // no such item
    EXPECT_FALSE(menu.checked(5));
    EXPECT_FALSE(menu.checked(-1));
}

struct KeyCase {
    const char* name;
    std::vector<unsigned long> keys;
    int chosen;
};

// Takes the window and trackWhile() from the fixture and adds one key sequence per test.
class PopupMenuKeyTest : public PopupMenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PopupMenuKeyTest, KeysChooseOrDismiss) {
    const KeyCase& c = GetParam();
    const int chosen = trackWhile([&](X11Driver& driver, const OpenPopup&) {
        for (unsigned long key : c.keys)
            driver.tapKey(key);
    });
    EXPECT_EQ(chosen, c.chosen);
}

// With two items, three Downs from no highlight go 0, 1, 0. The case names become part of the test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, PopupMenuKeyTest,
    ::testing::Values(KeyCase{"DownReturn", {XK_Down, XK_Return}, 0},
                      KeyCase{"DownDownReturn", {XK_Down, XK_Down, XK_Return}, 1},
                      KeyCase{"DownWrapsAround", {XK_Down, XK_Down, XK_Down, XK_Return}, 0},
                      KeyCase{"UpFromNothingIsTheLast", {XK_Up, XK_Return}, 1},
                      KeyCase{"KeypadEnter", {XK_Down, XK_KP_Enter}, 0},
                      KeyCase{"Mnemonic", {XK_l}, 0},
                      KeyCase{"LetterWithoutMnemonicIsIgnored", {XK_w, XK_Escape}, -1},
                      KeyCase{"Escape", {XK_Escape}, -1},
                      KeyCase{"ReturnWithNothingHighlighted", {XK_Return}, -1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(PopupMenuTest, OpensAtTheClientPointAndHighlightsUnderThePointer) {
    int expectedX = 0, expectedY = 0;
    // Has to be the same client point as trackWhile()'s default, 40 and 30.
    driver.rootPoint(window->hdc()->window, 40, 30, &expectedX, &expectedY);
    bool lit = false, unlit = false;
    const int chosen = trackWhile([&](X11Driver& driver, const OpenPopup& popup) {
        driver.movePointer(popup.itemX(), popup.itemY(1));
        // Sampled two pixels from the right edge, in the item's background. Waiting for the
        // highlight first means that the other item is read after the redraw.
        lit = waitForPixel(driver, popup, popup.width - 2, popup.localItemY(1), highlight);
        unlit = driver.pixel(popup.window, popup.width - 2, popup.localItemY(0)) == background;
        driver.tapKey(XK_Escape);
    });
    EXPECT_EQ(chosen, -1);
    // The position read is inside a border one pixel wide, so the outer corner lies one pixel up
    // and to the left.
    EXPECT_EQ(opened.rootX - 1, expectedX) << "outer corner (border included) at the point";
    EXPECT_EQ(opened.rootY - 1, expectedY);
    EXPECT_TRUE(lit) << "the item under the pointer is highlighted";
    EXPECT_TRUE(unlit) << "the other item is not";
}

TEST_F(PopupMenuTest, ClickOnAnItemChoosesIt) {
    const int chosen = trackWhile([](X11Driver& driver, const OpenPopup& popup) {
        driver.movePointer(popup.itemX(), popup.itemY(1));
        driver.click(1);
    });
    EXPECT_EQ(chosen, 1);
}

// The middle and right clicks land on item 1 and must leave the menu open. Had either chosen, the
// result would be 1; Escape then ends the menu with -1.
TEST_F(PopupMenuTest, OnlyTheLeftButtonChoosesAnItem) {
    const int chosen = trackWhile([](X11Driver& driver, const OpenPopup& popup) {
        driver.movePointer(popup.itemX(), popup.itemY(1));
        driver.click(2);
        driver.click(3);
        driver.tapKey(XK_Escape);
    });
    EXPECT_EQ(chosen, -1);
}

// Another client takes the open menu away: the menu ends as a dismissal instead of waiting.
struct LossCase {
    const char* name;
    // The owner is the main window, which one case destroys instead of the popup.
    std::function<void(X11Driver&, const OpenPopup&, unsigned long owner)> act;
};

class PopupMenuLossTest : public PopupMenuTest, public ::testing::WithParamInterface<LossCase> {};

// No key or click is sent, so track() has to end because of the loss alone; otherwise the bound in
// trackWhile() is reached.
TEST_P(PopupMenuLossTest, EndsAsADismissal) {
    const unsigned long owner = window->hdc()->window;
    const int chosen = trackWhile(
        [&](X11Driver& driver, const OpenPopup& popup) { GetParam().act(driver, popup, owner); });
    EXPECT_EQ(chosen, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, PopupMenuLossTest,
    ::testing::Values(
        LossCase{"Unmapped",
                 [](X11Driver& d, const OpenPopup& p, unsigned long) { d.unmap(p.window); }},
        LossCase{"Destroyed",
                 [](X11Driver& d, const OpenPopup& p, unsigned long) { d.destroy(p.window); }},
        // Inside a window that is not shown, the menu is not viewable and its grabs end.
        LossCase{"GrabLostInAHiddenParent", [](X11Driver& d, const OpenPopup& p,
                                               unsigned long) { d.reparentIntoHidden(p.window); }},
        LossCase{"OwnerDestroyed",
                 [](X11Driver& d, const OpenPopup&, unsigned long owner) { d.destroy(owner); }}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

TEST_F(PopupMenuTest, ClosingTheOwnerDismissesAndTheCloseReachesItsPump) {
    const unsigned long owner = window->hdc()->window;
    const int chosen =
        trackWhile([&](X11Driver& driver, const OpenPopup&) { driver.sendDeleteWindow(owner); });
    EXPECT_EQ(chosen, -1);
    // The close request arrived while the menu was open. It must both end the menu and still be
    // there for this pump, exactly once.
    window->pump(events);
    ASSERT_EQ(events.log.size(), 1U);
    EXPECT_EQ(events.log[0], "unload");
}

TEST_F(PopupMenuTest, ClickOutsideDismissesWithoutReachingTheWindow) {
    int outsideX = 0, outsideY = 0;
    // A point inside the 312 by 213 client area but away from the popup, so a click that passed
    // through would reach the window and be logged.
    driver.rootPoint(window->hdc()->window, 290, 200, &outsideX, &outsideY);
    const int chosen = trackWhile([&](X11Driver& driver, const OpenPopup&) {
        driver.movePointer(outsideX, outsideY);
        driver.click(3);
    });
    EXPECT_EQ(chosen, -1);
    window->pump(events);
    // Events still on their way during the first pump have arrived after the sync, and the second
    // pump would log them.
    driver.sync();
    window->pump(events);
    EXPECT_TRUE(events.log.empty()) << events.log.front();
}

TEST_F(PopupMenuTest, WindowEventsArrivingMeanwhileStayQueuedForThePump) {
    driver.tapKey(XK_a); // reaches the main window before the menu opens
    driver.sync();
    const int chosen =
        trackWhile([](X11Driver& driver, const OpenPopup&) { driver.tapKey(XK_Escape); });
    EXPECT_EQ(chosen, -1);
    // Key events may take a while to arrive, so the pump is repeated for up to two seconds, in
    // waits of 20 milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (events.log.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        waitForSharedDisplayInput(20);
        window->pump(events);
    }
    // Guards the two reads below. Code 65 is the letter A, whose press and release must come first
    // and in order, ahead of anything from the Escape.
    ASSERT_GE(events.log.size(), 2U);
    EXPECT_EQ(events.log[0], "down 65");
    EXPECT_EQ(events.log[1], "up 65");
}

TEST_F(PopupMenuTest, CheckedItemShowsAMarkInItsColumn) {
    menu.setChecked(1, true);
    // Column pixels of the check mark: dark on the checked item, none on the other.
    auto darkInColumn = [](X11Driver& driver, const OpenPopup& popup, int item) {
        // The mark's column covers x from 2 to 17, over the full height of the item.
        const int top = 2 + popup.itemHeight * item;
        for (int y = top; y < top + popup.itemHeight; ++y)
            for (int x = 2; x < 18; ++x)
                if (driver.pixel(popup.window, x, y) == black)
                    return true;
        return false;
    };
    // Both start at the failing value, so a popup that never opens cannot pass.
    bool markOnChecked = false, markOnUnchecked = true;
    trackWhile([&](X11Driver& driver, const OpenPopup& popup) {
        markOnChecked = darkInColumn(driver, popup, 1);
        markOnUnchecked = darkInColumn(driver, popup, 0);
        driver.tapKey(XK_Escape);
    });
    EXPECT_TRUE(markOnChecked);
    EXPECT_FALSE(markOnUnchecked);
}

TEST_F(PopupMenuTest, HighlightedItemIsWhiteOnDarkBlue) {
    bool whiteText = false;
    trackWhile([&](X11Driver& driver, const OpenPopup& popup) {
        driver.tapKey(XK_Down);
        // Without this wait the search could read the item as it was drawn before the highlight.
        waitForPixel(driver, popup, popup.width - 2, popup.localItemY(0), highlight);
        const int top = 2;
        // One white pixel is enough. The 20 pixels left out on each side keep the mark's column
        // and the right edge out of the search.
        for (int y = top; y < top + popup.itemHeight && !whiteText; ++y)
            for (int x = 20; x < popup.width - 20 && !whiteText; ++x)
                whiteText = driver.pixel(popup.window, x, y) == white;
        driver.tapKey(XK_Escape);
    });
    EXPECT_TRUE(whiteText);
}

TEST_F(PopupMenuTest, StaysOnScreenNearTheBottomRightCorner) {
    int screenWidth = 0, screenHeight = 0;
    driver.rootSize(&screenWidth, &screenHeight);
    int clientX = 0, clientY = 0;
    // track() takes client coordinates, so the client origin is subtracted from the corner. On a
    // 1024 by 768 screen with the client at 100, 50, the point is 922, 716.
    driver.rootPoint(window->hdc()->window, 0, 0, &clientX, &clientY);
    // A client point at the screen's bottom-right corner.
    const int chosen =
        trackWhile([](X11Driver& driver, const OpenPopup&) { driver.tapKey(XK_Escape); },
                   screenWidth - 2 - clientX, screenHeight - 2 - clientY);
    EXPECT_EQ(chosen, -1);
    EXPECT_GE(opened.rootX, 0);
    EXPECT_GE(opened.rootY, 0);
    // The 1 is the border on the far side. On a screen 1024 wide, a popup 120 wide may have its
    // inside start at 903 at most.
    EXPECT_LE(opened.rootX + opened.width + 1, screenWidth);
    EXPECT_LE(opened.rootY + opened.height + 1, screenHeight);
}

} // namespace
