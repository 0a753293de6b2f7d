// The popup menu as an override-redirect X window of our own, run modally.
#include "platform/linux/x11_menu_window.h"

#include "platform/linux/x11_display.h"
#include "platform/linux/x11_menu_layout.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace {

// Helvetica where the server has it, else the fixed fonts every server has.
constexpr const char* fontNames[] = {
    "-*-helvetica-medium-r-normal--12-*-*-*-p-*-iso8859-1",
    "-misc-fixed-medium-r-semicondensed--13-*-*-*-*-*-iso8859-1",
    "fixed",
};

constexpr int borderWidth = 1;
constexpr int verticalMargin = 2; // inside the border, above the first and below the last item
constexpr int checkColumn = 20;   // the check mark's column, left of the text
constexpr int rightPadding = 24;
constexpr int itemPadding = 6;    // above and below the text of an item
constexpr int grabAttempts = 100; // 5 ms apart: another client's grab may still be ending
// Structure events tell open() that the window is mapped and isLost() that it has gone. Focus and
// leave events are here only so that endsGrab() sees a grab end.
constexpr long popupEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                PointerMotionMask | KeyPressMask | StructureNotifyMask |
                                FocusChangeMask | LeaveWindowMask;
// While the pointer is grabbed, it is this mask and not the window's that decides which pointer
// events arrive, so it has to cover the presses, releases and motion that run() handles.
constexpr unsigned grabPointerMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

struct Palette {
    unsigned long background, text, highlight, highlightText, border;
};

// Channels are 16 bits wide. When the colormap has no room for the colour, the caller's fallback
// pixel is used, so a menu on a poor display still has contrast.
unsigned long allocateColor(Display* display, unsigned short red, unsigned short green,
                            unsigned short blue, unsigned long fallback) {
    XColor color{};
    color.red = red;
    color.green = green;
    color.blue = blue;
    color.flags = DoRed | DoGreen | DoBlue;
    const int screen = DefaultScreen(display);
    return XAllocColor(display, DefaultColormap(display, screen), &color) ? color.pixel : fallback;
}

// Black and white are the screen's own pixels and need no allocation. The fallbacks pair up: a
// light background falls back to white under black text, a dark highlight to black under white
// text.
Palette makePalette(Display* display) {
    const int screen = DefaultScreen(display);
    const unsigned long black = BlackPixel(display, screen);
    const unsigned long white = WhitePixel(display, screen);
    return {allocateColor(display, 0xF0F0, 0xF0F0, 0xF0F0, white), black,
            allocateColor(display, 0x0A0A, 0x2424, 0x6A6A, black), white,
            allocateColor(display, 0x6464, 0x6464, 0x6464, black)};
}

// Takes the first name that loads. Null is a valid result: measure() then works with estimated
// sizes and drawItem() leaves the text out.
XFontStruct* loadMenuFont(Display* display) {
    for (const char* name : fontNames)
        if (XFontStruct* font = XLoadQueryFont(display, name))
            return font;
    return nullptr;
}

// Predicate for the clean-up in the destructor; the argument points to a window id, not to a
// window object.
Bool isForWindow(Display*, XEvent* event, XPointer window) {
    return event->xany.window == *reinterpret_cast<::Window*>(window);
}

// What the menu's loop takes from the queue: its own window's events, and a close of the owner
// (which goes back into the queue for the owner's pump).
struct QueueWatch {
    ::Window popup = 0;
    ::Window owner = 0;
    // Interned once in open(), because the predicate that compares them runs inside XIfEvent,
    // where calling Xlib again is not allowed.
    Atom protocols = None, deleteWindow = None;
};

// A close is either the owner's destruction or the window manager's WM_DELETE_WINDOW request. The
// message fields are compared only for a 32-bit ClientMessage, since other event types use the
// same memory differently. An owner of 0 means there is no window to watch.
bool closesOwner(const QueueWatch& watch, const XEvent& event) {
    if (watch.owner == 0 || event.xany.window != watch.owner)
        return false;
    const XClientMessageEvent& message = event.xclient;
    return event.type == DestroyNotify || (event.type == ClientMessage && message.format == 32 &&
                                           message.message_type == watch.protocols &&
                                           Atom(message.data.l[0]) == watch.deleteWindow);
}

Bool isPopupEventOrOwnerClose(Display*, XEvent* event, XPointer argument) {
    const auto* watch = reinterpret_cast<const QueueWatch*>(argument);
    return event->xany.window == watch->popup || closesOwner(*watch, *event);
}

// A grab that the server ended by itself: the window became unviewable.
bool endsGrab(const XEvent& event) {
    // The mode matters: ordinary focus and crossing events carry other modes, and so do those
    // caused by taking the grab, which must not close the menu.
    return (event.type == FocusOut && event.xfocus.mode == NotifyUngrab) ||
           (event.type == LeaveNotify && event.xcrossing.mode == NotifyUngrab);
}

// Tries a grab until it succeeds or the attempts run out.
template <typename Grab> bool grabWithRetries(Grab grab) {
    // With 100 attempts 5 ms apart a refused grab holds the caller for about half a second, and
    // open() makes two such grabs one after the other.
    for (int attempt = 0; attempt < grabAttempts; ++attempt) {
        if (grab() == GrabSuccess)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// One opening of the menu: its window, grabs and drawing resources.
class PopupSession {
  public:
    PopupSession(Display* display, const std::vector<std::string>& captions,
                 const std::vector<bool>& checked);
    ~PopupSession();
    // A copy would release the same window, grabs and font a second time.
    PopupSession(const PopupSession&) = delete;
    PopupSession& operator=(const PopupSession&) = delete;

    bool open(const DeviceContext& owner, int x, int y);
    int run();

  private:
    // Waits for the next event of the menu's window; false once the menu must end without one
    // (the owner was closed).
    bool nextEvent(XEvent* event);
    // True for an event after which the menu can no longer be used: its window unmapped,
    // moved elsewhere or destroyed by another client, or its grab ended.
    bool isLost(const XEvent& event);
    void measure();
    void draw();
    void drawItem(int item);
    void drawCheckMark(int top);
    int itemAt(int x, int y) const;
    // Coordinates are relative to the window inside its border, so the border itself counts as
    // outside.
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    void highlight(int item);
    int mnemonicItem(KeySym keysym) const;
    // The chosen item (or -1) when the key ends the menu; -2 when the menu stays open.
    int onKey(XKeyEvent& key);

    Display* display_;
    std::vector<MenuCaption> items_;
    // Refers to the caller's vector, which has to outlive the session. It may be shorter than
    // items_; drawItem() treats the missing entries as unchecked.
    const std::vector<bool>& checked_;
    Palette palette_;
    XFontStruct* font_ = nullptr;
    ::Window window_ = 0;
    // Filled by open() as soon as the window exists; nextEvent() depends on it.
    QueueWatch watch_;
    GC gc_ = nullptr;
    int itemHeight_ = 0, width_ = 0, height_ = 0;
    // The index of the lit item, or -1 for none. drawItem() reads it to choose the colours, so it
    // has to change before an item is redrawn.
    int highlighted_ = -1;
    bool pointerGrabbed_ = false, keyboardGrabbed_ = false;
};

// Parses and measures only. No window exists until open(), which needs the sizes that measure()
// leaves behind.
PopupSession::PopupSession(Display* display, const std::vector<std::string>& captions,
                           const std::vector<bool>& checked)
    : display_(display), checked_(checked), palette_(makePalette(display)),
      font_(loadMenuFont(display)) {
    for (const std::string& caption : captions)
        items_.push_back(parseMenuCaption(caption));
    measure();
}

// Copes with a session that open() gave up halfway: each resource is released only if it was
// obtained.
PopupSession::~PopupSession() {
    if (keyboardGrabbed_)
        XUngrabKeyboard(display_, CurrentTime);
    if (pointerGrabbed_)
        XUngrabPointer(display_, CurrentTime);
    if (gc_)
        XFreeGC(display_, gc_);
    if (window_) {
        XDestroyWindow(display_, window_);
        // After the round trip the server has sent everything it had for the destroyed window, so
        // the loop below can empty the queue of it and the owner's pump does not meet events of a
        // window that is gone.
        XSync(display_, False);
        XEvent leftover;
        while (
            XCheckIfEvent(display_, &leftover, isForWindow, reinterpret_cast<XPointer>(&window_)))
            ;
    }
    if (font_)
        XFreeFont(display_, font_);
    XFlush(display_);
}

// Without a font an item is 10 + 3 + 2 * 6 = 25 pixels high and a character counts as 6 wide.
// Three items, the longest of 10 characters, then give a width of 20 + 60 + 24 = 104 and a height
// of 2 * 2 + 3 * 25 = 79.
void PopupSession::measure() {
    const int ascent = font_ ? font_->ascent : 10;
    const int descent = font_ ? font_->descent : 3;
    itemHeight_ = ascent + descent + 2 * itemPadding;
    int textWidth = 0;
    for (const MenuCaption& item : items_) {
        const int w = font_ ? XTextWidth(font_, item.text.c_str(), int(item.text.size()))
                            : 6 * int(item.text.size());
        textWidth = std::max(textWidth, w);
    }
    width_ = checkColumn + textWidth + rightPadding;
    height_ = 2 * verticalMargin + itemHeight_ * int(items_.size());
}

bool PopupSession::open(const DeviceContext& owner, int x, int y) {
    const int screen = DefaultScreen(display_);
    const ::Window root = RootWindow(display_, screen);
    int rootX = x, rootY = y;
    ::Window child = 0;
    // Turns the owner's client point into a root position; without an owner window x and y are
    // taken as root coordinates already.
    if (owner.window)
        XTranslateCoordinates(display_, owner.window, root, x, y, &rootX, &rootY, &child);
    // X window sizes leave out the border, but the place on the screen has to allow for it: 104 by
    // 79 takes up 106 by 81.
    const int outerWidth = width_ + 2 * borderWidth, outerHeight = height_ + 2 * borderWidth;
    const PopupPlace place =
        placePopup(rootX, rootY, outerWidth, outerHeight, DisplayWidth(display_, screen),
                   DisplayHeight(display_, screen));

    XSetWindowAttributes attributes{};
    // Keeps the window manager from intercepting the mapping, placing the window or framing it.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixel = palette_.background;
    attributes.border_pixel = palette_.border;
    attributes.event_mask = popupEventMask;
    window_ = XCreateWindow(
        display_, root, place.x, place.y, unsigned(width_), unsigned(height_), borderWidth,
        CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (!window_)
        return false;
    // Has to come before the first nextEvent() below, whose predicate compares against these
    // values.
    watch_ = {window_, owner.window, XInternAtom(display_, "WM_PROTOCOLS", False),
              XInternAtom(display_, "WM_DELETE_WINDOW", False)};
    const Atom popupType = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&popupType), 1);
    if (owner.window)
        XSetTransientForHint(display_, window_, owner.window);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    if (font_)
        XSetFont(display_, gc_, font_->fid);

    XMapRaised(display_, window_);
    XEvent event;
    // A grab on a window that is not yet viewable is refused, so wait for the mapping first. If
    // the owner closes or the window is lost meanwhile, the menu is given up and the destructor
    // cleans up.
    do {
        if (!nextEvent(&event) || isLost(event))
            return false;
    } while (event.type != MapNotify);

    // With owner_events False all pointer events are reported relative to this window, even those
    // outside it, where coordinates may be negative or beyond the size. That is how run() notices
    // a press outside the menu.
    pointerGrabbed_ = grabWithRetries([&] {
        return XGrabPointer(display_, window_, False, grabPointerMask, GrabModeAsync, GrabModeAsync,
                            None, None, CurrentTime);
    });
    keyboardGrabbed_ = grabWithRetries([&] {
        return XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    });
    draw();
    // Named once it is drawn and holds the grabs: from then on input reaches it.
    XStoreName(display_, window_, popupMenuWindowName);
    XFlush(display_);
    // Only the pointer is essential. When the keyboard grab fails, the menu still opens and can be
    // used with the mouse.
    return pointerGrabbed_;
}

bool PopupSession::nextEvent(XEvent* event) {
    // Blocks until a matching event arrives and takes just that one out; events that do not match
    // keep their place in the queue.
    XIfEvent(display_, event, isPopupEventOrOwnerClose, reinterpret_cast<XPointer>(&watch_));
    if (event->xany.window == watch_.popup)
        return true;
    XPutBackEvent(display_, event); // the owner's pump handles its close
    return false;
}

bool PopupSession::isLost(const XEvent& event) {
    switch (event.type) {
    case DestroyNotify:
        // The destructor tests window_, so clearing it also skips the clean-up for an id the
        // server no longer knows.
        window_ = 0; // gone already: nothing to destroy at the end
        return true;
    case UnmapNotify:
    case ReparentNotify:
        return true;
    default:
        return endsGrab(event);
    }
}

int PopupSession::itemAt(int x, int y) const {
    // The margin needs its own test because integer division rounds toward zero: with 25-pixel
    // items, y = 0 would give (0 - 2) / 25 = 0, the first item.
    if (!inside(x, y) || y < verticalMargin)
        return -1;
    // With three 25-pixel items y = 26 gives item 0 and y = 27 gives item 1. In the bottom margin
    // y = 77 gives 3, which the next line turns into -1.
    const int item = (y - verticalMargin) / itemHeight_;
    return item < int(items_.size()) ? item : -1;
}

void PopupSession::highlight(int item) {
    // Motion inside one item arrives as many events; only a change of item redraws anything.
    if (item == highlighted_)
        return;
    const int previous = highlighted_;
    // Set before the drawing, so that the previous item is painted unlit and the new one lit.
    highlighted_ = item;
    if (previous >= 0)
        drawItem(previous);
    if (item >= 0)
        drawItem(item);
    XFlush(display_);
}

void PopupSession::draw() {
    for (int item = 0; item < int(items_.size()); ++item)
        drawItem(item);
    XFlush(display_);
}

// Draws in the foreground colour drawItem() has just set. For the first item of a 25-pixel menu
// the centre is (10, 14) and the tick runs (6, 14), (9, 17), (14, 11).
void PopupSession::drawCheckMark(int top) {
    const int cx = checkColumn / 2, cy = top + itemHeight_ / 2;
    XPoint tick[] = {
        {short(cx - 4), short(cy)}, {short(cx - 1), short(cy + 3)}, {short(cx + 4), short(cy - 3)}};
    XSetLineAttributes(display_, gc_, 2, LineSolid, CapButt, JoinMiter);
    XDrawLines(display_, window_, gc_, tick, 3, CoordModeOrigin);
    // The mnemonic's underline uses the same GC and expects the thin line back.
    XSetLineAttributes(display_, gc_, 1, LineSolid, CapButt, JoinMiter);
}

void PopupSession::drawItem(int item) {
    const int top = verticalMargin + item * itemHeight_;
    const bool lit = item == highlighted_;
    XSetForeground(display_, gc_, lit ? palette_.highlight : palette_.background);
    // Fills the whole row first, which wipes the old highlight, text and check mark.
    XFillRectangle(display_, window_, gc_, 0, top, unsigned(width_), unsigned(itemHeight_));
    XSetForeground(display_, gc_, lit ? palette_.highlightText : palette_.text);
    if (std::size_t(item) < checked_.size() && checked_[item])
        drawCheckMark(top);
    const MenuCaption& caption = items_[item];
    if (!font_)
        return;
    const int baseline = top + itemPadding + font_->ascent;
    XDrawString(display_, window_, gc_, checkColumn, baseline, caption.text.c_str(),
                int(caption.text.size()));
    if (caption.mnemonic >= 0) {
        const char* text = caption.text.c_str();
        const int left = checkColumn + XTextWidth(font_, text, caption.mnemonic);
        const int letter = XTextWidth(font_, text + caption.mnemonic, 1);
        // At least one pixel below the baseline, even for a font with hardly any descent.
        const int underline = baseline + std::max(1, font_->descent / 2);
        XDrawLine(display_, window_, gc_, left, underline, left + letter - 1, underline);
    }
}

int PopupSession::mnemonicItem(KeySym keysym) const {
    // Keysyms up to 0xFF equal their Latin-1 codes and can be compared as characters; function and
    // cursor keys lie above. If two items share a key, the first one wins.
    if (keysym == NoSymbol || keysym > 0xFF)
        return -1;
    const char key = char(std::tolower(int(keysym)));
    for (int item = 0; item < int(items_.size()); ++item)
        if (menuMnemonicKey(items_[item]) == key)
            return item;
    return -1;
}

int PopupSession::onKey(XKeyEvent& key) {
    const int count = int(items_.size());
    // Index 0 is the key's unshifted symbol, so Shift and Caps Lock make no difference to
    // mnemonics.
    const KeySym keysym = XLookupKeysym(&key, 0);
    switch (keysym) {
    case XK_Escape:
        return -1;
    case XK_Return:
    case XK_KP_Enter:
        return highlighted_; // nothing highlighted: closes without a choice
    case XK_Down:
    case XK_KP_Down:
        // From -1, nothing highlighted, this goes to item 0, and from the last item it wraps to
        // the first. The modulo relies on count not being 0, which trackX11PopupMenu() ensures by
        // refusing an empty list.
        highlight((highlighted_ + 1) % count);
        return -2;
    case XK_Up:
    case XK_KP_Up:
        // Both "nothing highlighted" and the first item lead to the last one.
        highlight(highlighted_ <= 0 ? count - 1 : highlighted_ - 1);
        return -2;
    case XK_Home:
    case XK_KP_Home:
        highlight(0);
        return -2;
    case XK_End:
    case XK_KP_End:
        highlight(count - 1);
        return -2;
    default: {
        const int item = mnemonicItem(keysym);
        return item >= 0 ? item : -2;
    }
    }
}

int PopupSession::run() {
    bool pressedOutside = false;
    for (;;) {
        XEvent event;
        if (!nextEvent(&event) || isLost(event))
            return -1; // dismissed
        switch (event.type) {
        case Expose: {
            // One exposure may come as several events; count is 0 on the last, so the menu is
            // redrawn once.
            if (event.xexpose.count == 0)
                draw();
            break;
        }
        case MotionNotify: {
            // Off the items itemAt() gives -1, which removes the highlight.
            highlight(itemAt(event.xmotion.x, event.xmotion.y));
            break;
        }
        case ButtonPress: {
            if (event.xbutton.button > Button3)
                break; // the wheel
            if (inside(event.xbutton.x, event.xbutton.y))
                highlight(itemAt(event.xbutton.x, event.xbutton.y));
            else
                pressedOutside = true; // dismissed once the button is up again
            break;
        }
        case ButtonRelease: {
            if (event.xbutton.button > Button3)
                break;
            if (pressedOutside)
                return -1;
            // Only the left button chooses, as the desktop's popup menus do.
            const int item = itemAt(event.xbutton.x, event.xbutton.y);
            // No earlier press is required, so a button held while the menu opens can be dragged
            // to an item and released there. A release on no item leaves the menu open.
            if (item >= 0 && event.xbutton.button == Button1)
                return item;
            break;
        }
        case KeyPress: {
            const int result = onKey(event.xkey);
            if (result != -2)
                return result;
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

int trackX11PopupMenu(const DeviceContext& owner, const std::vector<std::string>& captions,
                      const std::vector<bool>& checked, int x, int y) {
    Display* display = x11Display();
    if (!display || captions.empty())
        return -1;
    // A local object, so its destructor gives back the grabs and the window on each way out,
    // including a failed open().
    PopupSession session(display, captions, checked);
    if (!session.open(owner, x, y))
        return -1; // without the pointer the menu could never be dismissed
    return session.run();
}
