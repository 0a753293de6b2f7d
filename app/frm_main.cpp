#include "app/frm_main.h"

#include "app/glut_init.h"
#include "app/log.h"
#include "app/pixel_format.h"
#include "app/screenshot.h"
#include "app/view_state.h"
#include "glext/unit_switch.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "render/fps_overlay.h"
#include "render/help_overlay.h"
#include "render/renderer.h"
#include "render/start_view.h"
#include "scene/file_names.h"
#include "scene/geometry.h"
#include "scene/texture_list.h"
#include "scene/tga_loader.h"

#include <cstdio>
#include <utility>

namespace {

constexpr int leftButton = 1;
constexpr int rightButton = 2;

bool fail(const std::string& what) {
    const std::string line = "quor: " + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    showWhereStandardErrorIsUnseen(line);
    return false;
}

} // namespace

FrmMain::FrmMain() : FrmMain(executableFolder()) {}

FrmMain::FrmMain(std::string sceneFolder)
    : folder_(std::move(sceneFolder)), mnuContextual_({"&Lighting", "Wireframe"}) {}

// Only a form that never ran its loop gets here (the loop ends the process): release what
// start-up made.
FrmMain::~FrmMain() {
    if (hRC != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(hRC);
    }
}

void FrmMain::load() {
    if (quitting) {
        return; // loaded again after a close: no second context, no second loop
    }
    if (!openSurface()) {
        endProcess(1);
    }
    loadScene();
    while (loopGoesOn()) {
        if (!runPass()) {
            break;
        }
    }
    shutdown();
}

bool FrmMain::openSurface() {
    window_ = Window::create(caption, initialClientWidth, initialClientHeight);
    // The window system's own reason comes first: without GL no pixel format could match.
    if (const std::string why = displayFailure(); !window_ || !why.empty()) {
        return fail(why.empty() ? "cannot open the window" : why);
    }
    pfd = requestedPixelFormat();
    pixelFormat = ChoosePixelFormat(window_->hdc(), &pfd);
    if (pixelFormat == 0) {
        return fail("no pixel format matches the request");
    }
    if (!SetPixelFormat(window_->hdc(), pixelFormat, &pfd)) {
        return fail("cannot give the window its pixel format");
    }
    hRC = wglCreateContext(window_->hdc());
    if (hRC == nullptr) {
        return fail("cannot create the OpenGL context");
    }
    if (!wglMakeCurrent(window_->hdc(), hRC)) {
        return fail("cannot make the OpenGL context current");
    }
    const MaxViewSize largest = maxViewSize();
    window_->setMaxClientSize(largest.width, largest.height);
    window_->show(*this);
    window_->repaint();
    return true;
}

void FrmMain::loadScene() {
    applyFixedGlState();
    const LogSink log = [this](std::string_view message) { writeLog(message); };
    const TextureList list = readTextureList(folder_);
    for (const std::string& problem : list.problems) {
        log(problem);
    }
    for (std::size_t id = 0; id < list.files.size() && id < textures.size(); ++id) {
        if (!list.files[id].empty()) {
            textures[id] = loadTextureTGA(joinPath(folder_, list.files[id]), log);
        }
    }
    lightmaps[0] = loadTextureTGA(joinPath(folder_, lightmapFile), log);
    loadGeometry(geometry, folder_);
    camera.camPos = startPosition;
    initClientActiveTexture();
    initGlutOnce();
}

bool FrmMain::runPass() {
    window_->pump(*this);
    if (quitting) {
        return false; // the window is gone: nothing more of this pass may touch it
    }
    updateFrameTimer(timer);
    updateCamera(camera, keys, aspect, frameTimeFactor(timer));
    drawScene(geometry, textures, lightmaps);
    drawFps(timer.fps, overlayScale_);
    if (helpShown) {
        drawHelp(overlayScale_);
    }
    if (screenshotPending_) {
        screenshotPending_ = false;
        saveScreenshot(folder_, window_->clientWidth(), window_->clientHeight());
    }
    SwapBuffers(window_->hdc());
    return true;
}

// Escape ends the run from its key-down on (the key table's entry may be 0 again by now).
bool FrmMain::loopGoesOn() const {
    return !escapePressed && !quitting;
}

void FrmMain::shutdown() {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(hRC);
    endProcess(0);
}

void FrmMain::writeLog(std::string_view message) const {
    ::writeLog(folder_, message);
}

void FrmMain::onKeyDown(int virtualKey) {
    const int key = virtualKey & 0xFF;
    const bool repeat = keys[key] != 0;
    keys[key] = 1;
    // A tap whose key-up comes in the same pump still ends the run.
    if (key == vkEscape) {
        escapePressed = true;
    }
    if (!repeat) {
        onCommandKey(key);
    }
}

void FrmMain::onCommandKey(int virtualKey) {
    switch (virtualKey) {
    case vkF1:
        helpShown = !helpShown;
        break;
    case vkF11:
        window_->setFullscreen(!window_->isFullscreen());
        break;
    case vkF12:
        screenshotPending_ = true;
        break;
    default:
        break;
    }
}

void FrmMain::onKeyUp(int virtualKey) {
    keys[virtualKey & 0xFF] = 0;
}

void FrmMain::onMouseUp(int button, int x, int y) {
    if (button == leftButton) {
        dragging_ = false;
    }
    if (button != rightButton) {
        return;
    }
    const int chosen = mnuContextual_.track(*window_, x, y);
    dragging_ = false; // the menu took the pointer: a left release may have gone to it
    switch (chosen) {
    case mnuLighting:
        clickLighting();
        break;
    case mnuWireframe:
        clickWireframe();
        break;
    default:
        break;
    }
}

void FrmMain::onMouseDown(int button, int x, int y) {
    if (button == leftButton) {
        dragging_ = true;
        dragX_ = x;
        dragY_ = y;
    }
}

// While the left button is held, the pointer turns the view directly, without the keys' lag.
void FrmMain::onMouseMove(int x, int y) {
    if (!dragging_) {
        return;
    }
    lookByPointer(camera, x - dragX_, y - dragY_);
    dragX_ = x;
    dragY_ = y;
}

void FrmMain::onResize() {
    overlayScale_ = OverlayScale(window_->dpi()); // a move to another monitor may change it
    if (window_->isMinimized()) {
        return;
    }
    resizeView(window_->clientWidth(), window_->clientHeight(), aspect);
}

void FrmMain::onUnload() {
    quitting = true;
}

// The key-ups of keys held now go to another window: none may stay held.
// What was held went with the focus: its key-ups and button release reach another window.
void FrmMain::onFocusLost() {
    keys = {};
    dragging_ = false;
}

void FrmMain::clickLighting() {
    const bool on = !mnuContextual_.checked(mnuLighting);
    mnuContextual_.setChecked(mnuLighting, on);
    setLighting(on);
}

void FrmMain::clickWireframe() {
    const bool on = !mnuContextual_.checked(mnuWireframe);
    mnuContextual_.setChecked(mnuWireframe, on);
    setWireframe(on);
}
