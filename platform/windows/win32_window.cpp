// The viewer's window on Windows: a window class of its own, CreateWindowExA, and a window
// procedure that reports the messages to the form's handlers.
#include "platform/window.h"

#include "platform/held_keys.h"
#include "platform/keys.h"
#include "platform/window_size.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstdlib>

namespace {

constexpr const char* kClassName = "QuorMainWindow";
constexpr const char* kIconName = "QUOR"; // the executable's ICON resource (window_icon.rc)
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFullscreenStyle = WS_POPUP;
#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

// The first file of a drop, in the code page of the A functions (UTF-8 with the manifest).
std::string droppedFile(HDROP drop) {
    std::wstring wide(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
    wide.resize(DragQueryFileW(drop, 0, wide.data(), UINT(wide.size())));
    DragFinish(drop);
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string path(std::size_t(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), path.data(), size, nullptr,
                        nullptr);
    return path;
}

} // namespace

// Key events pass wParam on unchanged: keys.h holds Windows's own codes.
static_assert(vkBack == VK_BACK);
static_assert(vkTab == VK_TAB);
static_assert(vkClear == VK_CLEAR);
static_assert(vkReturn == VK_RETURN);
static_assert(vkShift == VK_SHIFT);
static_assert(vkControl == VK_CONTROL);
static_assert(vkMenu == VK_MENU);
static_assert(vkPause == VK_PAUSE);
static_assert(vkCapital == VK_CAPITAL);
static_assert(vkEscape == VK_ESCAPE);
static_assert(vkSpace == VK_SPACE);
static_assert(vkPrior == VK_PRIOR);
static_assert(vkNext == VK_NEXT);
static_assert(vkEnd == VK_END);
static_assert(vkHome == VK_HOME);
static_assert(vkLeft == VK_LEFT);
static_assert(vkUp == VK_UP);
static_assert(vkRight == VK_RIGHT);
static_assert(vkDown == VK_DOWN);
static_assert(vkSelect == VK_SELECT);
static_assert(vkExecute == VK_EXECUTE);
static_assert(vkSnapshot == VK_SNAPSHOT);
static_assert(vkInsert == VK_INSERT);
static_assert(vkDelete == VK_DELETE);
static_assert(vkHelp == VK_HELP);
static_assert(vkLWin == VK_LWIN);
static_assert(vkRWin == VK_RWIN);
static_assert(vkApps == VK_APPS);
static_assert(vkNumpad0 == VK_NUMPAD0);
static_assert(vkMultiply == VK_MULTIPLY);
static_assert(vkAdd == VK_ADD);
static_assert(vkSeparator == VK_SEPARATOR);
static_assert(vkSubtract == VK_SUBTRACT);
static_assert(vkDecimal == VK_DECIMAL);
static_assert(vkDivide == VK_DIVIDE);
static_assert(vkF1 == VK_F1);
static_assert(vkF11 == VK_F11);
static_assert(vkF12 == VK_F12);
static_assert(vkNumLock == VK_NUMLOCK);
static_assert(vkScroll == VK_SCROLL);
static_assert(vkOem1 == VK_OEM_1);
static_assert(vkOemPlus == VK_OEM_PLUS);
static_assert(vkOemComma == VK_OEM_COMMA);
static_assert(vkOemMinus == VK_OEM_MINUS);
static_assert(vkOemPeriod == VK_OEM_PERIOD);
static_assert(vkOem2 == VK_OEM_2);
static_assert(vkOem3 == VK_OEM_3);
static_assert(vkOem4 == VK_OEM_4);
static_assert(vkOem5 == VK_OEM_5);
static_assert(vkOem6 == VK_OEM_6);
static_assert(vkOem7 == VK_OEM_7);
static_assert(vkOem102 == VK_OEM_102);

struct Window::Impl {
    HWND hwnd = nullptr;
    HDC dc = nullptr; // the class's own device context: the same for the window's life
    WindowEvents* events = nullptr; // set once the window is shown
    int clientWidth = 0;
    int clientHeight = 0;
    int dpi = kDefaultDpi;  // of the window's monitor, as WM_DPICHANGED last said
    int maxClientWidth = 0; // 0: no limit
    int maxClientHeight = 0;
    bool fullscreen = false; // made full screen with setFullscreen
    RECT windowedRect{};     // where the window last was as a window, to go back to
    HeldKeys held;           // reported down and not up yet

    bool coversMonitor() const;
    void noteWindowedRect();
    void releaseKeysLetGo();

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
};

namespace {

HICON loadIcon(HINSTANCE module, int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageA(module, kIconName, IMAGE_ICON,
                                         GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
}

bool registerWindowClass(WNDPROC procedure) {
    static const bool registered = [procedure] {
        const HINSTANCE module = GetModuleHandleA(nullptr);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW; // OpenGL keeps its own DC
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        // The picture of the size the system draws each at, from the icon's 16, 32 and 48.
        windowClass.hIcon = loadIcon(module, SM_CXICON, SM_CYICON);
        windowClass.hIconSm = loadIcon(module, SM_CXSMICON, SM_CYSMICON);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExA(&windowClass) != 0;
    }();
    return registered;
}

// The system's pixels per logical inch: the primary monitor's in a DPI-aware process, 96 in
// one that is not.
int systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDefaultDpi;
}

// The DPI of the window's monitor where the system says it (Windows 10 from 1607 on), else
// the system's.
int windowDpi(HWND hwnd) {
    using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    const int dpi = getDpiForWindow ? int(getDpiForWindow(hwnd)) : 0;
    return dpi > 0 ? dpi : systemDpi();
}

// The outer size of a window with the style whose client area is width x height.
SIZE outerSize(DWORD style, int width, int height) {
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace

// Full screen also when someone else made it so: under Wine, a window manager's full-screen
// state resizes the window to the monitor without a change of style.
bool Window::Impl::coversMonitor() const {
    if (fullscreen)
        return true;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT rect{};
    if (!hwnd || IsIconic(hwnd) || IsZoomed(hwnd) || !GetWindowRect(hwnd, &rect) ||
        !GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    const RECT& area = monitor.rcMonitor;
    return rect.left <= area.left && rect.top <= area.top && rect.right >= area.right &&
           rect.bottom >= area.bottom;
}

void Window::Impl::noteWindowedRect() {
    if (!coversMonitor() && !IsIconic(hwnd) && !IsZoomed(hwnd))
        GetWindowRect(hwnd, &windowedRect);
}

// A key-up that went to another window leaves no trace here when the system folds away a
// focus change undone at once (Wine does, when it reads the focus-out after the focus came
// back): the keyboard's own state tells.
void Window::Impl::releaseKeysLetGo() {
    held.reconcile([](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; },
                   [this](int key) {
                       if (events)
                           events->onKeyUp(key);
                   });
}

LRESULT CALLBACK Window::Impl::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (impl && impl->hwnd == hwnd)
        return impl->handle(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT Window::Impl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_SIZE:
        clientWidth = LOWORD(lParam);
        clientHeight = HIWORD(lParam);
        noteWindowedRect();
        if (events)
            events->onResize();
        return 0;
    case WM_MOVE:
        noteWindowedRect();
        break;
    case WM_DPICHANGED:
        // Moved to a monitor of another DPI, or its scale changed: the rectangle the system
        // suggests keeps the window's size in inches. Full screen, it keeps covering its monitor.
        dpi = LOWORD(wParam);
        if (!fullscreen) {
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd, nullptr, suggested.left, suggested.top,
                         suggested.right - suggested.left, suggested.bottom - suggested.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_GETMINMAXINFO:
        if (maxClientWidth > 0 && maxClientHeight > 0 && !fullscreen) {
            const SIZE most = outerSize(kWindowedStyle, maxClientWidth, maxClientHeight);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMaxTrackSize = {most.cx, most.cy};
            info->ptMaxSize = {most.cx, most.cy};
        }
        return 0;
    case WM_CLOSE:
        if (events)
            events->onUnload();
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        hwnd = nullptr; // nothing of the window is reported after a close
        dc = nullptr;
        return 0;
    case WM_ERASEBKGND:
        return 1; // OpenGL paints every pixel
    default:
        break;
    }
    if (events) {
        switch (message) {
        case WM_KEYDOWN:
            if (GetFocus() != hwnd)
                return 0; // a repeat queued before the focus left: its key-up goes elsewhere
            held.press(int(wParam));
            events->onKeyDown(int(wParam));
            return 0;
        case WM_KEYUP:
            held.release(int(wParam));
            events->onKeyUp(int(wParam));
            return 0;
        case WM_KILLFOCUS:
            held.clear();
            events->onFocusLost();
            return 0;
        case WM_SETFOCUS:
            releaseKeysLetGo(); // let go while the focus was away
            break;
        case WM_LBUTTONDOWN:
            SetCapture(hwnd); // a drag's moves and release reach the window past its edge too
            events->onMouseDown(1, x, y);
            return 0;
        case WM_RBUTTONDOWN:
            events->onMouseDown(2, x, y);
            return 0;
        case WM_MBUTTONDOWN:
            events->onMouseDown(4, x, y);
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            events->onMouseUp(1, x, y);
            return 0;
        case WM_RBUTTONUP:
            events->onMouseUp(2, x, y);
            return 0;
        case WM_MBUTTONUP:
            events->onMouseUp(4, x, y);
            return 0;
        case WM_MOUSEMOVE:
            events->onMouseMove(x, y);
            return 0;
        case WM_DROPFILES:
            events->onDrop(droppedFile(HDROP(wParam)));
            return 0;
        default:
            break;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Every Windows session has its window station and OpenGL: what fails is told by the step
// that fails.
std::string displayFailure() {
    return {};
}

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
    if (impl_->hwnd)
        DestroyWindow(impl_->hwnd);
}

// The window exists (hidden) from here on: ChoosePixelFormat needs its device context.
std::unique_ptr<Window> Window::create(const std::string& caption, int clientWidth,
                                       int clientHeight) {
    // Wine hands the name of its X display on as DISPLAY; on Windows that names a display
    // device, which GLUT's start-up would try (and fail) to open.
    SetEnvironmentVariableA("DISPLAY", nullptr);
    _putenv("DISPLAY=");
    if (!registerWindowClass(&Impl::procedure))
        return nullptr;
    std::unique_ptr<Window> window(new Window());
    Impl& impl = *window->impl_;
    impl.dpi = systemDpi();
    ClientSize client = clientSizeAtDpi(clientWidth, clientHeight, impl.dpi);
    const SIZE outer = outerSize(kWindowedStyle, client.width, client.height);
    impl.hwnd = CreateWindowExA(0, kClassName, caption.c_str(), kWindowedStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr,
                                GetModuleHandleA(nullptr), &impl);
    if (!impl.hwnd)
        return nullptr;
    impl.dc = GetDC(impl.hwnd);
    DragAcceptFiles(impl.hwnd, TRUE);
    RECT rect{};
    GetClientRect(impl.hwnd, &rect);
    // Placed on a monitor of another DPI than the system's: measured again at that one's, the
    // frame as it is drawn there.
    if (const int dpi = windowDpi(impl.hwnd); dpi != impl.dpi) {
        impl.dpi = dpi;
        client = clientSizeAtDpi(clientWidth, clientHeight, dpi);
        RECT frame{};
        GetWindowRect(impl.hwnd, &frame);
        SetWindowPos(impl.hwnd, nullptr, 0, 0,
                     client.width + (frame.right - frame.left) - rect.right,
                     client.height + (frame.bottom - frame.top) - rect.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(impl.hwnd, &rect);
    }
    impl.clientWidth = rect.right;
    impl.clientHeight = rect.bottom;
    GetWindowRect(impl.hwnd, &impl.windowedRect);
    return window;
}

HDC Window::hdc() const {
    return impl_->dc;
}

void Window::show(WindowEvents& events) {
    if (!impl_->hwnd || impl_->events)
        return;
    ShowWindow(impl_->hwnd, SW_SHOW);
    SetForegroundWindow(impl_->hwnd);
    SetFocus(impl_->hwnd);
    impl_->events = &events;
    events.onResize(); // the first resize happens while the window is shown
}

void Window::repaint() {
    if (impl_->hwnd)
        UpdateWindow(impl_->hwnd);
}

int Window::clientWidth() const {
    return impl_->clientWidth;
}

int Window::clientHeight() const {
    return impl_->clientHeight;
}

int Window::dpi() const {
    return impl_->dpi;
}

bool Window::isMinimized() const {
    return impl_->hwnd && IsIconic(impl_->hwnd);
}

bool Window::exists() const {
    return impl_->hwnd != nullptr;
}

void Window::setFullscreen(bool on) {
    Impl& impl = *impl_;
    if (!impl.hwnd || on == impl.coversMonitor())
        return;
    impl.fullscreen = on;
    if (on) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoA(MonitorFromWindow(impl.hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& area = monitor.rcMonitor;
        SetWindowLongPtrA(impl.hwnd, GWL_STYLE, kFullscreenStyle | WS_VISIBLE);
        SetWindowPos(impl.hwnd, HWND_TOP, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
        const RECT& was = impl.windowedRect;
        SetWindowLongPtrA(impl.hwnd, GWL_STYLE, kWindowedStyle | WS_VISIBLE);
        SetWindowPos(impl.hwnd, nullptr, was.left, was.top, was.right - was.left,
                     was.bottom - was.top, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
}

bool Window::isFullscreen() const {
    return impl_->coversMonitor();
}

void Window::setMaxClientSize(int width, int height) {
    Impl& impl = *impl_;
    impl.maxClientWidth = width;
    impl.maxClientHeight = height;
    if (impl.hwnd && !impl.fullscreen && (impl.clientWidth > width || impl.clientHeight > height)) {
        const SIZE outer = outerSize(kWindowedStyle, std::min(impl.clientWidth, width),
                                     std::min(impl.clientHeight, height));
        SetWindowPos(impl.hwnd, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Window::pump(WindowEvents& events) {
    impl_->events = &events;
    MSG message{};
    while (impl_->hwnd && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (impl_->hwnd)
        impl_->releaseKeysLetGo(); // no system call while no key is held
}
