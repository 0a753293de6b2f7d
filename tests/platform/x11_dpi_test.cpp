// The DPI the Linux window is measured in: the desktop's Xft.dpi, else the screen's size, else
// 96.
#include "platform/linux/x11_dpi.h"

#include <gtest/gtest.h>

namespace {

// A 0 means that no usable value was found. The value must be a plain decimal number with nothing
// after it but white space, is rounded to a whole one (143.6 gives 144), and counts only from 48
// to 480, both included.
TEST(XftDpi, isReadFromTheResourceStringAsXftLooksItUp) {
    const struct {
        const char* resources;
        int dpi;
    } cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"Xft.dpi:144", 144},
        {"Xft.dpi:   192   \n", 192},
        {"Xft.dpi:\t96.0\n", 96},
        {"Xft.dpi:\t143.6\n", 144},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
        {"Xft*dpi:\t168\n", 168},
        {"*dpi:\t120\n", 120},
        {"! Xft.dpi:\t144\n", 0}, // a comment
        {"Xft.dpi.extra:\t144\n", 0},
        {"Xft.antialias:\t1\n", 0},
        {"", 0},
        {"Xft.dpi:\t\n", 0},
        {"Xft.dpi:\tbig\n", 0},
        {"Xft.dpi:\t144px\n", 0},
        {"Xft.dpi:\t-144\n", 0},
        {"Xft.dpi:\t1e2\n", 0},
        {"Xft.dpi:\tinf\n", 0},
        {"Xft.dpi:\t0\n", 0},
        {"Xft.dpi:\t47\n", 0},
        {"Xft.dpi:\t48\n", 48},
        {"Xft.dpi:\t480\n", 480},
        {"Xft.dpi:\t481\n", 0},
        {"Xft.dpi:\t99999999999999999999\n", 0},
        {"Xft.dpi:\t1.2.3\n", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xftDpi(c.resources), c.dpi) << '"' << c.resources << '"';
    }
    // XResourceManagerString returns null when the server holds no resources, so null is ordinary
    // input.
    EXPECT_EQ(xftDpi(nullptr), 0);
}

// An inch is 25.4 mm: 1024 * 25.4 / 271 = 95.98 gives 96, and 3840 * 25.4 / 344 = 283.5 gives 284.
// Sizes that are not positive, or that lead to an absurd density, give 0.
TEST(ScreenSizeDpi, isThePixelsPerInchOfTheScreensWidth) {
    const struct {
        int pixels, millimetres, dpi;
    } cases[] = {
        {1024, 271, 96},                             // Xvfb -dpi 96
        {1024, 181, 144},                            // Xvfb -dpi 144
        {1024, 260, 100},                            // Xvfb's own
        {3840, 344, 284},                            // a 15.6-inch 4K panel
        {1024, 0, 0},                                // a server that says nothing
        {1024, -5, 0},    {0, 260, 0}, {1024, 1, 0}, // absurd: 26,000 dpi
        {1024, 10000, 0},                            // absurd: 3 dpi
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screenSizeDpi(c.pixels, c.millimetres), c.dpi)
            << c.pixels << " px in " << c.millimetres << " mm";
    }
}

// A 0 from one source hands over to the next. In the last case 9999 is out of range and 1 mm is
// absurd, so 96 is left.
TEST(ChooseDpi, takesXftDpiThenTheScreenSizeThen96) {
    const struct {
        const char* resources;
        int pixels, millimetres, dpi;
    } cases[] = {
        {"Xft.dpi:\t144\n", 1024, 271, 144},
        {"Xft.dpi:\tnonsense\n", 1024, 181, 144},
        {nullptr, 1024, 181, 144},
        {"", 1024, 271, 96},
        {nullptr, 1024, 0, 96},
        {"Xft.dpi:\t9999\n", 1024, 1, 96},
    };
    for (const auto& c : cases) {
        // The message replaces a null string, because streaming a null char pointer is undefined.
        EXPECT_EQ(chooseDpi(c.resources, c.pixels, c.millimetres), c.dpi)
            << (c.resources ? c.resources : "(none)") << c.pixels << " px in " << c.millimetres
            << " mm";
    }
}

} // namespace
