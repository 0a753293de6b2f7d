// The display's DPI from the desktop's resources or the screen's size.
#include "platform/linux/x11_dpi.h"

#include "platform/linux/x11_display.h"
#include "platform/window_size.h"

#include <X11/Xresource.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Rounds before the range test, so 47.6 passes as 48. The finite test must come first, because
// lround has no defined result for infinity or NaN. 0 means unusable, which makes chooseDpi try
// its next source.
int inRange(double dpi) {
    if (!std::isfinite(dpi))
        return 0;
    const long rounded = std::lround(dpi);
    return rounded >= kLeastDpi && rounded <= kMostDpi ? int(rounded) : 0;
}

} // namespace

int dpiFromResourceValue(std::string_view value) {
    while (!value.empty() && isBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && (isBlank(value.back()) || value.back() == '\n'))
        value.remove_suffix(1);
    // Digits with an optional fraction only: no sign, exponent, "inf" or unit.
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string_view::npos)
        return 0;
    double dpi = 0;
    // from_chars ignores the locale, so '.' is the decimal point everywhere. The filter above lets
    // "1.2.3" through; parsing stops at the second dot and the end test rejects it.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
    if (error != std::errc() || end != value.data() + value.size())
        return 0;
    return inRange(dpi);
}

int xftDpi(const char* resources) {
    if (!resources || !*resources)
        return 0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database)
        return 0;
    char* type = nullptr;
    XrmValue value{};
    int dpi = 0;
    // value.addr points into the database's own storage, so the number is parsed before the
    // database is destroyed.
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr && type &&
        std::strcmp(type, "String") == 0)
        dpi = dpiFromResourceValue(std::string_view(value.addr, std::strlen(value.addr)));
    XrmDestroyDatabase(database);
    return dpi;
}

int screenSizeDpi(int widthPixels, int widthMillimetres) {
    if (widthPixels <= 0 || widthMillimetres <= 0)
        return 0;
    // 25.4 millimetres make an inch: 1920 pixels over 508 mm give 96.
    return inRange(widthPixels * 25.4 / widthMillimetres);
}

int chooseDpi(const char* resources, int widthPixels, int widthMillimetres) {
    if (const int dpi = xftDpi(resources))
        return dpi;
    if (const int dpi = screenSizeDpi(widthPixels, widthMillimetres))
        return dpi;
    return kDefaultDpi;
}

int x11DisplayDpi() {
    Display* display = x11Display();
    if (!display)
        return kDefaultDpi;
    const int screen = DefaultScreen(display);
    // Xlib keeps this string from when the connection was opened, so later changes to the
    // resources do not show here. It may be null, which xftDpi answers with 0.
    return chooseDpi(XResourceManagerString(display), DisplayWidth(display, screen),
                     DisplayWidthMM(display, screen));
}
