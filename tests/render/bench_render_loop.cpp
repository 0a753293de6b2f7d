// Frames per second of the viewer's render pass on the baked scene, next to the same frames
// drawn with the texture units switched by direct GL calls, so that the cost of the extension
// machinery per frame shows as a ratio, and next to the same frames with the walking camera
// (walls and floor looked up in the scene's collision grid every frame). Run by
// scripts/bench-render; not a test.
#include "app/frame_timer.h"
#include "glext/unit_switch.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "render/camera.h"
#include "render/fps_overlay.h"
#include "render/renderer.h"
#include "render/start_view.h"
#include "render/walk_camera.h"
#include "scene/file_names.h"
#include "scene/geometry.h"
#include "scene/tga_loader.h"
#include "tests/support/gl_test_context.h"

#include <GL/glut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

struct Scene {
    Geometry geometry;
    TextureTable textures{};
    TextureTable lightmaps{};
};

// drawScene's unit halves, with both sides of a unit switch made straight to GL.
void selectUnitDirect(GLenum unit) {
    glClientActiveTexture(unit);
    glActiveTexture(unit);
}

void enableUnitDirect(GLenum unit, GLuint name, GLint envMode, const void* coords) {
    selectUnitDirect(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glTexCoordPointer(2, GL_FLOAT, 8, coords);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void disableUnitDirect(GLenum unit) {
    selectUnitDirect(unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

// drawScene's calls, one for one, with the unit switches made straight to GL.
void drawSceneDirect(const Geometry& g, const TextureTable& textures,
                     const TextureTable& lightmaps) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (g.vertexCount <= 0) {
        return;
    }
    const auto name = [](const TextureTable& table, std::int32_t id) -> GLuint {
        return id >= 0 && id < 256 ? table[static_cast<std::size_t>(id)] : 0;
    };
    const std::int32_t count =
        std::min(g.batchCount, static_cast<std::int32_t>(g.batches.size()) - 1);
    for (std::int32_t i = 1; i <= count; ++i) {
        const DrawBatch& b = g.batches[static_cast<std::size_t>(i)];
        enableUnitDirect(GL_TEXTURE0, name(textures, b.textureId), GL_REPLACE, g.texCoords.data());
        enableUnitDirect(GL_TEXTURE1, name(lightmaps, b.lightmapId), GL_MODULATE,
                         g.texCoords2.data());
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, g.vertices.data());
        glNormalPointer(GL_FLOAT, 0, g.normals.data());
        glColorPointer(3, GL_FLOAT, 16, g.colors.data());
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        disableUnitDirect(GL_TEXTURE1);
        disableUnitDirect(GL_TEXTURE0);
    }
    glDisable(GL_BLEND);
}

// Time that passes 16 ms per pass (two tick readings), so that both loops draw the very same
// frames: the same camera path and the same overlay text, whatever the real speed.
struct SteppedClock final : ::Clock {
    std::uint32_t ms = 0;
    std::uint32_t tickCount() override { return ms += 8; }
    std::int64_t counter() override { return std::int64_t{ms} * 1000; }
    std::int64_t frequency() override { return 1'000'000; }
};

// The state a pass of the main loop keeps between frames.
struct Pass {
    SteppedClock clock;
    FrameTimer timer;
    Camera camera;
    KeyTable keys{};
    double aspect = double{GlTestContext::width} / GlTestContext::height;
    const CollisionGrid* grid = nullptr; // the walking camera's, when it walks
    Walker walker;
};

using DrawFunction = void (*)(const Geometry&, const TextureTable&, const TextureTable&);

// One pass of the main loop after the pump: timer, camera, scene, overlay, swap.
void runPass(Pass& pass, const Scene& scene, GlTestContext& gl, DrawFunction draw) {
    updateFrameTimer(pass.timer, pass.clock);
    if (pass.grid != nullptr) {
        stepWalker(pass.camera, pass.walker, pass.keys, frameTimeFactor(pass.timer),
                   pass.timer.frameTime, pass.grid);
        applyView(pass.camera, pass.aspect);
    } else {
        updateCamera(pass.camera, pass.keys, pass.aspect, frameTimeFactor(pass.timer));
    }
    draw(scene.geometry, scene.textures, scene.lightmaps);
    drawFps(pass.timer.fps, OverlayScale());
    gl.swap();
}

// The measured frames; named so that an instruction counter can collect inside them only.
extern "C" __attribute__((noinline)) void
quorBenchFrames(Pass* pass, const Scene* scene, GlTestContext* gl, DrawFunction draw, int frames) {
    for (int i = 0; i < frames; ++i) {
        runPass(*pass, *scene, *gl, draw);
    }
}

double secondsFor(Pass& pass, const Scene& scene, GlTestContext& gl, DrawFunction draw,
                  int frames) {
    const auto start = WallClock::now();
    quorBenchFrames(&pass, &scene, &gl, draw, frames);
    glFinish();
    return std::chrono::duration<double>(WallClock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Nanoseconds per unit switch pair (client side, then server side), alternating the units.
template <class Switch> double switchNanoseconds(Switch select, int pairs) {
    const auto start = WallClock::now();
    for (int i = 0; i < pairs; ++i) {
        select(i % 2 == 0 ? GL_TEXTURE1 : GL_TEXTURE0);
    }
    select(GL_TEXTURE0);
    glFinish();
    return std::chrono::duration<double, std::nano>(WallClock::now() - start).count() / pairs;
}

bool loadScene(Scene& scene, const std::string& folder) {
    const LogSink log = [](std::string_view line) {
        std::fprintf(stderr, "texture: %.*s\n", static_cast<int>(line.size()), line.data());
    };
    scene.textures[0] = loadTextureTGA(joinPath(folder, wallTextureFile), log);
    scene.textures[1] = loadTextureTGA(joinPath(folder, groundTextureFile), log);
    scene.textures[2] = loadTextureTGA(joinPath(folder, roofTextureFile), log);
    scene.lightmaps[0] = loadTextureTGA(joinPath(folder, lightmapFile), log);
    loadGeometry(scene.geometry, folder);
    return scene.geometry.vertexCount > 0 && scene.textures[0] != 0 && scene.lightmaps[0] != 0;
}

// The fixed GL state of start-up.
void fixedState() {
    glClearColor(0.1f, 0.2f, 0.5f, 0);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
}

void usage() {
    std::fprintf(stderr, "usage: bench_render_loop [--frames N] [--blocks B] [--folder DIR]\n"
                         "                         [--only system|direct]\n");
}

} // namespace

int main(int argc, char** argv) {
    int frames = 1000, blocks = 7;
    std::string folder = QUOR_BIN_DIR, only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 < argc && arg == "--frames") {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (i + 1 < argc && arg == "--blocks") {
            blocks = std::max(1, std::atoi(argv[++i]));
        } else if (i + 1 < argc && arg == "--folder") {
            folder = argv[++i];
        } else if (i + 1 < argc && arg == "--only") {
            only = argv[++i];
        } else {
            usage();
            return 2;
        }
    }
    if (!only.empty() && only != "system" && only != "direct") {
        usage();
        return 2;
    }

    GlTestContext gl;
    if (!gl.ok()) {
        std::fprintf(stderr, "no GL context (is DISPLAY set?)\n");
        return 1;
    }
    int glutArgc = 1;
    char glutName[] = "bench_render_loop";
    char* glutArgv[] = {glutName, nullptr};
    glutInit(&glutArgc, glutArgv);
    initClientActiveTexture();
    fixedState();

    Scene scene;
    if (!loadScene(scene, folder)) {
        std::fprintf(stderr, "the scene files in %s did not load\n", folder.c_str());
        return 1;
    }

    const CollisionGrid grid(std::span<const Vector3>(scene.geometry.vertices.data(),
                                                      std::size_t(scene.geometry.vertexCount)));
    // The program's own draw, at the standard scene's lightmap scale.
    const DrawFunction drawSystem = [](const Geometry& g, const TextureTable& t,
                                       const TextureTable& l) { drawScene(g, t, l); };
    const struct {
        const char* name;
        DrawFunction draw;
        const CollisionGrid* grid;
    } loops[] = {{"system", drawSystem, nullptr},
                 {"direct", drawSceneDirect, nullptr},
                 {"walking", drawSystem, &grid}};
    constexpr int loopCount = 3;

    // Every loop starts from the same state and keeps turning on the spot, so that the frames
    // sweep the scene the same way.
    const auto startPass = [](const CollisionGrid* walls) {
        Pass pass;
        pass.camera.camPos = startPosition;
        pass.keys[vkRight] = 1;
        pass.grid = walls;
        return pass;
    };
    Pass pass = startPass(nullptr);

    if (!only.empty()) {
        // One loop, for an instruction counter: a few frames to settle, then the counted ones.
        const DrawFunction draw = only == "system" ? loops[0].draw : loops[1].draw;
        for (int i = 0; i < 10; ++i) {
            runPass(pass, scene, gl, draw);
        }
        quorBenchFrames(&pass, &scene, &gl, draw, frames);
        glFinish();
        std::printf("%s loop: %d frames\n", only.c_str(), frames);
        return 0;
    }

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("scene: %d vertices, %d batches, %dx%d window, renderer %s\n",
                scene.geometry.vertexCount, scene.geometry.batchCount, GlTestContext::width,
                GlTestContext::height, renderer != nullptr ? renderer : "?");
    std::printf("%d blocks of %d frames per loop, alternating:\n", blocks, frames);

    for (const auto& loop : loops) {
        Pass warm = startPass(loop.grid);
        secondsFor(warm, scene, gl, loop.draw, std::max(50, frames / 10));
    }
    std::vector<double> seconds[loopCount];
    for (int b = 0; b < blocks; ++b) {
        for (int l = 0; l < loopCount; ++l) {
            Pass measured = startPass(loops[l].grid); // the same frames for every loop
            seconds[l].push_back(secondsFor(measured, scene, gl, loops[l].draw, frames));
        }
    }
    double fps[loopCount], best[loopCount];
    for (int l = 0; l < loopCount; ++l) {
        fps[l] = frames / median(seconds[l]);
        best[l] = frames / *std::min_element(seconds[l].begin(), seconds[l].end());
    }
    for (int l = 0; l < loopCount; ++l) {
        std::printf("  %-7s loop: %9.1f frames/s median (%7.1f us per frame), %9.1f best\n",
                    loops[l].name, fps[l], 1e6 / fps[l], best[l]);
    }
    std::printf("  system / direct frame rate: %.4f median, %.4f best; machinery: %+.2f us per "
                "frame (median)\n",
                fps[0] / fps[1], best[0] / best[1], 1e6 / fps[0] - 1e6 / fps[1]);
    std::printf("  walking / system frame rate: %.4f median, %.4f best; walls and floor: %+.2f us "
                "per frame (median)\n",
                fps[2] / fps[0], best[2] / best[0], 1e6 / fps[2] - 1e6 / fps[0]);

    // The switches alone: the part of the frame that differs between the two loops.
    const int pairs = 200000;
    std::vector<double> system, direct;
    for (int b = 0; b < 5; ++b) {
        system.push_back(switchNanoseconds(
            [](std::int32_t unit) {
                extClientActiveTexture(unit);
                extActiveTexture(unit);
            },
            pairs));
        direct.push_back(switchNanoseconds(
            [](std::int32_t unit) {
                glClientActiveTexture(static_cast<GLenum>(unit));
                glActiveTexture(static_cast<GLenum>(unit));
            },
            pairs));
    }
    const int pairsPerFrame = 4 * scene.geometry.batchCount;
    std::printf("unit switch pair: %.1f ns through the thunk and the entry table, %.1f ns "
                "direct; %d pairs per frame: %+.2f us per frame\n",
                median(system), median(direct), pairsPerFrame,
                pairsPerFrame * (median(system) - median(direct)) / 1000);
    return 0;
}
