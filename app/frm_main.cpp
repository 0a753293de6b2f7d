#include "app/frm_main.h"

#include "app/glut_init.h"
#include "app/log.h"
#include "app/model_open.h"
#include "app/pixel_format.h"
#include "app/scene_cache.h"
#include "app/screenshot.h"
#include "app/view_state.h"
#include "glext/unit_switch.h"
#include "platform/child_process.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "platform/user_folders.h"
#include "render/fps_overlay.h"
#include "render/help_overlay.h"
#include "render/notice_overlay.h"
#include "render/renderer.h"
#include "render/start_view.h"
#include "scene/file_names.h"
#include "scene/geometry.h"
#include "scene/geometry_layout.h"
#include "scene/scene_settings.h"
#include "scene/texture_list.h"
#include "scene/tga_loader.h"

#include <cstdio>
#include <utility>

namespace {

constexpr int leftButton = 1;
constexpr int rightButton = 2;

// "1 texture ...", "2 textures ...".
std::string texturesLostText(int count, const std::string& logFolder, bool logged) {
    std::string text =
        std::to_string(count) + (count == 1 ? " texture" : " textures") + " could not be loaded";
    if (logged && !logFolder.empty())
        text += ": see " + joinPath(logFolder, logFileName);
    return text;
}

// The viewer's limit, in the file's bytes and in vertices.
std::string tooLargeReason() {
    return "the viewer reads at most " + std::to_string(maxVerticesFileBytes >> 20) + " MB (" +
           std::to_string(maxVertexCount) + " vertices)";
}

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
    runLoop();
}

void FrmMain::loadModel(const std::string& model) {
    if (quitting) {
        return;
    }
    if (!openSurface()) {
        endProcess(1);
    }
    initGlutOnce(); // the progress is drawn in GLUT's font
    applyFixedGlState();
    int status = 0;
    std::optional<ModelScene> scene = openModelScene(*this, model, &status);
    if (!scene) {
        shutdown(status);
    }
    folder_ = scene->folder;
    temporary_ = scene->temporary;
    // The cache is no place for what the user keeps.
    places_ = chooseFilePlaces(folder_, false, userStateFolder(), userPicturesFolder());
    loadScene();
    scene->entry.reset();
    runLoop();
}

void FrmMain::runLoop() {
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
    bool logged = false;
    const LogSink log = [this, &logged](std::string_view message) {
        logged = true;
        writeLog(message);
    };
    const SceneSettingsRead settings = readSceneSettings(folder_);
    for (const std::string& problem : settings.problems) {
        log(problem);
    }
    settings_ = settings.settings;
    const TextureList list = readTextureList(folder_);
    for (const std::string& problem : list.problems) {
        log(problem);
    }
    int lost = 0;
    TextureBudget baseBudget{baseTextureBudgetBytes};
    TextureBudget lightmapBudget{lightmapBudgetBytes};
    // A file that ends before its pixels do is no failure, and the log has no line for it.
    const auto load = [&](const std::string& file, TextureBudget& budget) {
        const std::string path = joinPath(folder_, file);
        bool endsEarly = false;
        const std::uint32_t name = loadTextureTGA(path, log, &endsEarly, &budget);
        lost += name == 0 ? 1 : 0;
        if (endsEarly) {
            postNotice(path + " ends before its pixels do: the rest of the texture is black");
        }
        return name;
    };
    for (std::size_t id = 0; id < list.files.size() && id < textures.size(); ++id) {
        if (!list.files[id].empty()) {
            textures[id] = load(list.files[id], baseBudget);
        }
    }
    lightmaps[0] = load(lightmapFile, lightmapBudget);
    if (lost > 0) {
        postNotice(texturesLostText(lost, filePlaces().logFolder, logged));
    }
    if (loadGeometry(geometry, folder_) == GeometryRead::tooLarge) {
        postNotice("no scene in " + folder_ + ": " + verticesFile +
                   " is too large: " + tooLargeReason());
    } else if (geometry.vertexCount == 0) {
        postNotice("no scene in " + folder_ + ": " + verticesFile + " is missing or empty");
    }
    startCamera();
    initClientActiveTexture();
    initGlutOnce();
}

void FrmMain::startCamera() {
    camera.camPos = startPosition;
    if (settings_.start) {
        const Vector3 at = settings_.start->position;
        camera.camPos = {at.x, at.y, at.z};
        camera.camRot[0] = settings_.start->pitch;
        camera.camRot[1] = settings_.start->yaw;
    }
    if (settings_.walk) {
        walker.emplace();
        if (geometry.vertexCount > 0) {
            collision = std::make_unique<CollisionGrid>(std::span<const Vector3>(
                geometry.vertices.data(), std::size_t(geometry.vertexCount)));
        }
        mnuContextual_ = PopupMenu({"&Lighting", "Wireframe", "&Walk"});
        mnuContextual_.setChecked(mnuWalk, true);
    }
}

bool FrmMain::runPass() {
    window_->pump(*this);
    if (quitting) {
        return false; // the window is gone: nothing more of this pass may touch it
    }
    updateFrameTimer(timer);
    if (walker) {
        stepWalker(camera, *walker, keys, frameTimeFactor(timer), timer.frameTime, collision.get());
        applyView(camera, aspect);
    } else {
        updateCamera(camera, keys, aspect, frameTimeFactor(timer));
    }
    drawScene(geometry, textures, lightmaps, settings_.lightmapScale);
    drawFps(timer.fps, overlayScale_);
    if (helpShown) {
        drawHelp(overlayScale_, walker.has_value());
    }
    if (screenshotPending_) {
        screenshotPending_ = false;
        postNotice(saveFrame());
    }
    // After the picture, which holds the scene and not what the program says about it.
    if (!notices_.empty()) {
        drawNotices(notices_.shown(GetTickCount()), overlayScale_);
    }
    SwapBuffers(window_->hdc());
    return true;
}

// Escape ends the run from its key-down on (the key table's entry may be 0 again by now).
bool FrmMain::loopGoesOn() const {
    return !escapePressed && !quitting;
}

void FrmMain::shutdown(int status) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(hRC);
    if (!temporary_.empty()) {
        removeTree(temporary_);
    }
    endProcess(status);
}

void FrmMain::writeLog(std::string_view message) const {
    const FilePlaces& places = filePlaces();
    if (places.perUser) {
        makeUserFolder(places.logFolder);
    }
    ::writeLog(places.logFolder, message);
}

std::string FrmMain::saveFrame() {
    const FilePlaces& places = filePlaces();
    const std::string& folder = places.picturesFolder;
    if (places.perUser && !folder.empty() && !makeUserFolder(folder)) {
        const std::string outcome = "no picture saved: cannot make the folder " + folder;
        std::fprintf(stderr, "quor: %s\n", outcome.c_str());
        return outcome;
    }
    return saveScreenshot(folder, window_->clientWidth(), window_->clientHeight());
}

const FilePlaces& FrmMain::filePlaces() const {
    if (!places_) {
        places_ = findFilePlaces(folder_);
    }
    return *places_;
}

void FrmMain::postNotice(std::string text) {
    notices_.post(std::move(text), GetTickCount());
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
    case vkFly:
        clickWalk();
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
    case mnuWalk:
        clickWalk();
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

void FrmMain::onDrop(const std::string& path) {
    if (!startProgram(executablePath(), {"--", path})) {
        postNotice("cannot start a new viewer on " + path);
        return;
    }
    quitting = true;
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

void FrmMain::clickWalk() {
    if (!walker) {
        return;
    }
    walker->flying = !walker->flying;
    walker->fallSpeed = 0;
    mnuContextual_.setChecked(mnuWalk, !walker->flying);
}
