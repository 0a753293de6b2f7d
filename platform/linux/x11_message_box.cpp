// The message box: text, a drawn error icon and an OK button in a window of its own, with a
// loop that keeps control until the user closes it (OK, Return, Escape or the close box).
#include "platform/linux/x11_message_box.h"
#include "platform/linux/x11_display.h"
#include "platform/winapi.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

MessageBoxHook currentHook = nullptr;

constexpr int kIconX = kMessageBoxIconX, kIconY = kMessageBoxIconY, kIconSize = kMessageBoxIconSize;
// Where the first line's baseline starts, to the right of the icon, which ends at x = 20 + 36 =
// 56.
constexpr int kTextX = 72, kTextY = 44;

// X colour channels have 16 bits: a factor of 257 spreads 0-255 over 0-65535, so 200 becomes 51400
// and 255 becomes 65535.
unsigned long rgb(Display* display, unsigned short r, unsigned short g, unsigned short b) {
    XColor color{};
    color.red = r * 257;
    color.green = g * 257;
    color.blue = b * 257;
    color.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &color);
    return color.pixel;
}

// The text in lines that fit the box: broken at its line ends, and where a line would pass the
// box's right edge (at a space where there is one). Each line past the first makes the box
// taller by a line, and moves the button down as far.
struct TextLayout {
    std::vector<std::string> lines;
    int lineHeight = 13;
    // Three lines of 13 pixels give 26, so the box is 146 high and its button starts at y = 106.
    // Drawing, hit testing and window height must all use this same value.
    int extra() const { return int(lines.size() > 1 ? lines.size() - 1 : 0) * lineHeight; }
};

// Splits at line ends first, then cuts each piece until the remainder fits. Empty text still gives
// one empty line, and a line end at the very end of the text adds an empty last line.
TextLayout layText(Display* display, const std::string& text) {
    TextLayout layout;
    // Asks for the font of the default GC, as the box's own GC is created without setting one.
    // When the query fails, each character counts as 6 pixels and a line as 13.
    XFontStruct* font =
        XQueryFont(display, XGContextFromGC(DefaultGC(display, DefaultScreen(display))));
    if (font)
        layout.lineHeight = font->ascent + font->descent;
    // 300 - 72 - 12 = 216 pixels, which is 36 characters at the fallback width.
    const int room = kMessageBoxWidth - kTextX - 12;
    const auto width = [&](const std::string& line) {
        return font ? XTextWidth(font, line.c_str(), int(line.size())) : 6 * int(line.size());
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string rest = text.substr(start, end == std::string::npos ? end : end - start);
        // Each round removes at least one character, so the loop ends even where a single
        // character is wider than the room. Forty characters without a space, at 6 pixels each,
        // become lines of 36 and 4.
        while (width(rest) > room && rest.size() > 1) {
            std::size_t cut = rest.size() - 1;
            while (cut > 1 && width(rest.substr(0, cut)) > room)
                --cut;
            // The search includes the character just after the part that fits, so a word ending
            // exactly at the edge stays whole. The space remains at the end of the upper line; one
            // at index 0 is ignored, as breaking there would leave a line holding nothing but the
            // space.
            if (const std::size_t space = rest.rfind(' ', cut);
                space != std::string::npos && space > 0)
                cut = space + 1;
            layout.lines.push_back(rest.substr(0, cut));
            rest.erase(0, cut);
        }
        layout.lines.push_back(rest);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Frees only the description: the font was queried through a GC, not loaded here, so there is
    // no font to close.
    if (font)
        XFreeFontInfo(nullptr, font, 1);
    return layout;
}

bool insideOk(int x, int y, int extra) {
    return x >= kMessageBoxOkX && x < kMessageBoxOkX + kMessageBoxOkWidth &&
           y >= kMessageBoxOkY + extra && y < kMessageBoxOkY + extra + kMessageBoxOkHeight;
}

// The error icon: a red disc with a white cross.
void drawIcon(Display* display, Window window, GC gc) {
    XSetForeground(display, gc, rgb(display, 200, 30, 30));
    // Arc angles are in 64ths of a degree, so this is the full circle.
    XFillArc(display, window, gc, kIconX, kIconY, kIconSize, kIconSize, 0, 360 * 64);
    XSetForeground(display, gc, rgb(display, 255, 255, 255));
    XSetLineAttributes(display, gc, 4, LineSolid, CapRound, JoinRound);
    // A quarter of the icon, 9 pixels, is left on each side: the first stroke runs from (29, 31)
    // to (47, 49).
    const int in = kIconSize / 4;
    XDrawLine(display, window, gc, kIconX + in, kIconY + in, kIconX + kIconSize - in,
              kIconY + kIconSize - in);
    XDrawLine(display, window, gc, kIconX + kIconSize - in, kIconY + in, kIconX + in,
              kIconY + kIconSize - in);
    // The same GC draws the button's outline next, which would otherwise come out 4 pixels thick.
    XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
}

void drawBox(Display* display, Window window, GC gc, const TextLayout& text) {
    XClearWindow(display, window);
    drawIcon(display, window, gc);
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    int y = kTextY;
    for (const std::string& line : text.lines) {
        XDrawString(display, window, gc, kTextX, y, line.c_str(), int(line.size()));
        y += text.lineHeight;
    }
    const int okY = kMessageBoxOkY + text.extra();
    XSetForeground(display, gc, rgb(display, 225, 225, 225));
    XFillRectangle(display, window, gc, kMessageBoxOkX, okY, kMessageBoxOkWidth,
                   kMessageBoxOkHeight);
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    // An X outline covers one pixel more than its width and height, hence the - 1 to keep it on
    // the filled button.
    XDrawRectangle(display, window, gc, kMessageBoxOkX, okY, kMessageBoxOkWidth - 1,
                   kMessageBoxOkHeight - 1);
    XDrawString(display, window, gc, kMessageBoxOkX + kMessageBoxOkWidth / 2 - 8,
                okY + kMessageBoxOkHeight / 2 + 4, "OK", 2);
}

Window createBox(Display* display, const char* caption, Atom deleteWindow, int height) {
    const int screen = DefaultScreen(display);
    const int x = (DisplayWidth(display, screen) - kMessageBoxWidth) / 2;
    const int y = (DisplayHeight(display, screen) - height) / 2;
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y,
                                        kMessageBoxWidth, unsigned(height), 1,
                                        BlackPixel(display, screen), rgb(display, 240, 240, 240));
    XStoreName(display, window, caption);
    // With this protocol set, the close box sends a ClientMessage that closes() recognises,
    // instead of the window manager cutting the connection that the other windows share.
    XSetWMProtocols(display, window, &deleteWindow, 1);
    // A fixed-size dialog.
    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    hints.min_width = hints.max_width = kMessageBoxWidth;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    // Selected before the window is mapped, so that the first MapNotify and Expose are not missed;
    // showBox depends on both.
    XSelectInput(display, window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                     StructureNotifyMask);
    return window;
}

// True for the box's own events.
Bool isForWindow(Display*, XEvent* event, XPointer window) {
    return event->xany.window == *reinterpret_cast<Window*>(window);
}

// True when the event closes the box.
bool closes(const XEvent& event, Atom deleteWindow, int extra) {
    switch (event.type) {
    case KeyPress: {
        // A copy, because XLookupKeysym takes a non-const event. Index 0 is the unshifted keysym,
        // so Shift makes no difference.
        XKeyEvent key = event.xkey;
        const KeySym sym = XLookupKeysym(&key, 0);
        return sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape;
    }
    case ButtonRelease:
        // Only the release is tested: a press that began elsewhere still closes the box if it is
        // let go over the button.
        return event.xbutton.button == Button1 && insideOk(event.xbutton.x, event.xbutton.y, extra);
    case ClientMessage:
        return static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow;
    case DestroyNotify:
        return true;
    default:
        return false;
    }
}

// Blocks until closes() accepts an event. Each way of closing gives IDOK, so callers cannot tell
// them apart.
int showBox(Display* display, const char* text, const char* caption) {
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const TextLayout layout = layText(display, text);
    Window window = createBox(display, caption, deleteWindow, kMessageBoxHeight + layout.extra());
    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);
    for (;;) {
        // Only the box's own events; those of other windows wait in the queue.
        XEvent event;
        XIfEvent(display, &event, isForWindow, reinterpret_cast<XPointer>(&window));
        // Focus waits for MapNotify because X rejects giving it to a window that is not viewable.
        if (event.type == MapNotify)
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
        // A count above 0 means more exposures follow; the whole box is redrawn once, at the last
        // of them.
        if (event.type == Expose && event.xexpose.count == 0)
            drawBox(display, window, gc, layout);
        if (closes(event, deleteWindow, layout.extra()))
            break;
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XFlush(display);
    return IDOK;
}

} // namespace

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook previous = currentHook;
    currentHook = hook;
    return previous;
}

int MessageBoxA(void*, const char* text, const char* caption, std::uint32_t type) {
    // Comes before the display is touched, so a hook works without an X server. It gets the
    // pointers as passed, null included.
    if (currentHook)
        return currentHook(text, caption, type);
    Display* display = x11Display();
    // Without a display the message goes to stderr and the call returns at once, as if OK had been
    // pressed.
    if (!display) {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        return IDOK;
    }
    return showBox(display, text ? text : "", caption ? caption : "");
}
