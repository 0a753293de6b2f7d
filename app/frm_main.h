// The main window: start-up, the main loop, window events and the two menu commands.
#pragma once

#include "app/file_places.h"
#include "app/frame_timer.h"
#include "app/notices.h"
#include "platform/popup_menu.h"
#include "platform/winapi.h"
#include "platform/window.h"
#include "render/camera.h"
#include "render/overlay_text.h"
#include "render/start_view.h"
#include "render/walk_camera.h"
#include "scene/collision_grid.h"
#include "scene/scene_settings.h"
#include "scene/types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class FrmMain final : public WindowEvents {
  public:
    static constexpr const char* caption = "Quor (MultiTexture)";
    // 4680 x 3195 twips: these pixels at 96 dpi, 468 x 320 at 144 dpi (Window::create).
    static constexpr int initialClientWidth = startWindowWidth;
    static constexpr int initialClientHeight = startWindowHeight;
    static constexpr int mnuLighting = 0;
    static constexpr int mnuWireframe = 1;
    static constexpr int mnuWalk = 2; // only in a scene at a person's scale
    static constexpr int vkFly = 'F';

    // The scene is read from sceneFolder, whose Log.txt the log appends to (or the user's, when
    // the folder cannot be written); without one, from the executable's folder.
    FrmMain();
    explicit FrmMain(std::string sceneFolder);
    ~FrmMain();

    // The load event: start-up, then the main loop; ends the process unless the form was
    // already closed, in which case it returns at once.
    void load();
    // The same for a model file: the window opens first and shows the bake (if the cache has
    // no scene for the model), then the model's scene; its log and pictures go to the user's
    // folders. A bake that is ended or refused ends the process (status 0 or 1).
    void loadModel(const std::string& model);

    // Start-up in three stages, so that tests can drive the form without its loop.
    // Pixel format, context, showing the window; false (with a line on stderr) on failure.
    bool openSurface();
    // Fixed GL state, textures, geometry, camera and the client-unit entry point.
    void loadScene();
    // One pass of the main loop; false when the loop is to end.
    bool runPass();
    // The loop's test before each pass: no Escape key-down delivered yet and no close.
    bool loopGoesOn() const;

    void writeLog(std::string_view message) const;
    const std::string& sceneFolder() const { return folder_; }
    // Where the log and the pictures go, found when first asked for.
    const FilePlaces& filePlaces() const;
    // A short line over the scene for a few seconds from now.
    void postNotice(std::string text);
    Notices& notices() { return notices_; }
    Window* window() const { return window_.get(); }
    const OverlayScale& overlayScale() const { return overlayScale_; }
    PopupMenu& contextMenu() { return mnuContextual_; }

    // Window events.
    void onKeyDown(int virtualKey) override;
    void onKeyUp(int virtualKey) override;
    void onMouseUp(int button, int x, int y) override;
    void onResize() override;
    void onUnload() override;
    void onFocusLost() override;
    void onMouseDown(int button, int x, int y) override;
    void onMouseMove(int x, int y) override;
    // A dropped model or scene folder opens in a new viewer, which reads it at its start-up,
    // and this one ends.
    void onDrop(const std::string& path) override;
    void clickLighting();
    void clickWireframe();
    void clickWalk(); // walking and flying by turns, in a scene at a person's scale

    // The form's state; every field zero at creation.
    Geometry geometry;
    TextureTable textures{};
    TextureTable lightmaps{};
    Camera camera;
    FrameTimer timer;
    KeyTable keys{};
    bool escapePressed = false; // an Escape key-down was delivered; a key-up does not undo it
    bool quitting = false;
    HGLRC hRC = nullptr;
    double aspect = 0;
    PIXELFORMATDESCRIPTOR pfd{};
    std::int32_t pixelFormat = 0;
    bool helpShown = false; // F1's key list over the scene
    // A scene whose Scene.txt says `walk on`: the grid over its triangles and the walker.
    std::unique_ptr<CollisionGrid> collision;
    std::optional<Walker> walker;

  private:
    [[noreturn]] void shutdown(int status = 0);
    void runLoop();
    void onCommandKey(int virtualKey); // the first key-down of a press, not its repeats
    void startCamera();                // where Scene.txt says, and walking if it asks for it
    std::string saveFrame(); // F12's picture, in the place for pictures; says what happened

    std::string folder_;
    SceneSettings settings_; // the folder's Scene.txt
    std::string temporary_;  // removed at the end: a scene baked outside the cache
    mutable std::optional<FilePlaces> places_;
    Notices notices_;
    std::unique_ptr<Window> window_;
    PopupMenu mnuContextual_;
    bool screenshotPending_ = false; // F12: the next frame is saved before it is swapped
    bool dragging_ = false;          // the left button went down in the client area
    int dragX_ = 0, dragY_ = 0;      // where the pointer was last seen while dragging
    OverlayScale overlayScale_;      // the overlays' text at the window's DPI
};
