// The camera's matrices and the overlay, read back from a real Mesa context.
#include "render/camera.h"
#include "render/fps_overlay.h"
#include "render/help_overlay.h"
#include "render/notice_overlay.h"
#include "render/overlay_text.h"
#include "render/start_view.h"
#include "tests/support/gl_state.h"
#include "tests/support/gl_test_context.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

// Normalised device coordinates, the result of the perspective division. The view spans -1 to 1 on
// each axis: x grows to the right, y upward, and z runs from -1 at the near plane to 1 at the far
// plane.
struct Ndc {
    double x, y, z;
};

// Where the matrix (column-major, as GL keeps it) puts a world point.
Ndc project(const std::array<GLfloat, 16>& m, double x, double y, double z) {
    // The world point has w = 1, so the fourth column is added as it stands. Each row steps
    // through the array by 4 because consecutive elements belong to one column.
    const double clip[4] = {
        m[0] * x + m[4] * y + m[8] * z + m[12],
        m[1] * x + m[5] * y + m[9] * z + m[13],
        m[2] * x + m[6] * y + m[10] * z + m[14],
        m[3] * x + m[7] * y + m[11] * z + m[15],
    };
    // With a perspective matrix a point behind the eye gets a negative w, and the division would
    // mirror it to a plausible place on screen. The check does not stop the function, so the
    // quotients are still returned.
    EXPECT_GT(clip[3], 0) << "point behind the eye";
    return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
}

// Keeps a context and a recognisable modelview matrix, so a test can show that a camera update
// wrote to the projection alone and left the matrix mode at GL_MODELVIEW.
class ViewGl : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test reads matrices
        // back without a context.
        ASSERT_TRUE(gl_.ok()) << "no GL context on this display";
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1, 2, 3); // a modelview the camera must leave alone
        modelview_ = glMatrix(GL_MODELVIEW_MATRIX);
    }
    GlTestContext gl_;
    std::array<GLfloat, 16> modelview_{};
};

TEST_F(ViewGl, CameraLoadsPerspectiveAndViewIntoTheProjection) {
    Camera camera;
    camera.camPos = startPosition;
    KeyTable keys{};
    keys['W'] = 1; // forward: the view is built from the position after this pass's move
    const double aspect = 4.0 / 3.0;
    updateCamera(camera, keys, aspect, 1);
    // Exact comparison works because -125.25 has an exact binary form. It is an ASSERT because the
    // points below are all placed relative to this eye position.
    ASSERT_EQ(camera.camPos[0], -125.25f);

    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(glMatrix(GL_MODELVIEW_MATRIX), modelview_);
    const auto p = glMatrix(GL_PROJECTION_MATRIX);
    const double e[3] = {-125.25, 40, 0};
    // Half of 60 degrees is pi / 6, so the focal factor is 1 / tan(30 degrees), about 1.732.
    const double focal = 1 / std::tan(std::numbers::pi / 6); // 60 degrees vertically

    const Ndc ahead = project(p, e[0] + 100, e[1], e[2]);
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, 0, 1e-5);
    const Ndc above = project(p, e[0] + 100, e[1] + 10, e[2]);
    // Ten up at a distance of 100 is a slope of 0.1, which lands at about 0.173 of the half
    // height.
    EXPECT_NEAR(above.y, 0.1 * focal, 1e-4);
    const Ndc right = project(p, e[0] + 100, e[1], e[2] + 10); // +z is to the right at yaw 0
    // The same slope sideways is also divided by the aspect: 0.173 / (4 / 3) is about 0.130.
    EXPECT_NEAR(right.x, 0.1 * focal / aspect, 1e-4);
    // These two points pin the clipping planes: 0.1 ahead of the eye maps to depth -1 and 10000
    // ahead to depth 1.
    EXPECT_NEAR(project(p, e[0] + 0.1, e[1], e[2]).z, -1, 1e-3);
    EXPECT_NEAR(project(p, e[0] + 10000, e[1], e[2]).z, 1, 1e-3);
}

TEST_F(ViewGl, TheLookDirectionIsYawAndSineOfPitchUnnormalised) {
    Camera camera;
    camera.camPos = {10, 20, 30};
    camera.camRot = {0.9f, 2.5f, 0};
    updateCamera(camera, KeyTable{}, 2.0, 0);
    const auto p = glMatrix(GL_PROJECTION_MATRIX);
    // Read back as the floats the camera holds, since 0.9f and the double 0.9 differ slightly.
    const double yaw = camera.camRot[1], pitch = camera.camRot[0];
    // Two points on one ray from the eye. Both are centred only if the eye position and the
    // direction are right; the near one shows an error in position that the far one would hide.
    for (const double k : {1.0, 50.0}) {
        const Ndc centre =
            project(p, 10 + k * std::cos(yaw), 20 + k * std::sin(pitch), 30 + k * std::sin(yaw));
        EXPECT_NEAR(centre.x, 0, 1e-4);
        EXPECT_NEAR(centre.y, 0, 1e-4);
    }
    // A pitch of 0.9 tilts the view by atan(sin 0.9), not by 0.9: a point 0.9 up is above.
    const Ndc atPitch = project(p, 10 + std::cos(0.9) * std::cos(yaw), 20 + std::sin(0.9),
                                30 + std::cos(0.9) * std::sin(yaw));
    // The horizontal part of the direction has length 1, so the view tilts by atan(0.783), about
    // 0.66 radians. The point stands at 0.9 radians and so appears well above the centre; a view
    // tilted by the pitch itself would put it at 0.
    EXPECT_GT(atPitch.y, 0.05);
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(glMatrix(GL_MODELVIEW_MATRIX), modelview_);
}

// Only the aspect changes between the two updates. The vertical angle is fixed, so x scales with 1
// / aspect and going from 1 to 2 halves it; a projection kept from the first call would give equal
// values.
TEST_F(ViewGl, ANewAspectRebuildsTheProjection) {
    Camera camera;
    updateCamera(camera, KeyTable{}, 1.0, 0);
    const double narrow = project(glMatrix(GL_PROJECTION_MATRIX), 100, 0, 10).x;
    updateCamera(camera, KeyTable{}, 2.0, 0);
    const double wide = project(glMatrix(GL_PROJECTION_MATRIX), 100, 0, 10).x;
    EXPECT_NEAR(wide, narrow / 2, 1e-6);
}

void initGlutOnce() {
    // The local static runs the lambda on the first call only. GLUT must be initialised before its
    // font functions are used and does not accept a second glutInit in the same process, while
    // SetUp runs for each test.
    static const bool done = [] {
        int argc = 1;
        // A writable array, because glutInit takes non-const strings and may rearrange the
        // argument list.
        char name[] = "render_view_gl_test";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        return true;
    }();
    (void)done;
}

// Gives the overlays a known state to disturb: a projection and a modelview that are not the
// identity, a colour that is not white, depth testing on and a black frame.
class OverlayGl : public ViewGl {
  protected:
    void SetUp() override {
        ViewGl::SetUp();
        initGlutOnce();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 100);
        projection_ = glMatrix(GL_PROJECTION_MATRIX);
        glMatrixMode(GL_MODELVIEW);
        // Three different values, none of them full, so that white text cannot come from an
        // inherited colour and a restored colour can be recognised.
        glColor3f(0.5f, 0.2f, 0.1f);
        // A depth buffer that rejects everything: the text shows only without the depth test.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The clear depth stays set in the context, so the tests that call glClear again between
        // drawings get the same rejecting depth buffer back.
        glClearDepth(0);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Depths are recorded besides the matrices because a push without its pop leaves an equal
        // matrix on top, which a comparison of matrices alone would miss.
        modelviewDepth_ = glInteger(GL_MODELVIEW_STACK_DEPTH);
        projectionDepth_ = glInteger(GL_PROJECTION_STACK_DEPTH);
    }

    // An overlay gives back both matrices and their stack entries, and leaves depth on.
    void expectMatricesAsFoundAndDepthTestOn() const {
        EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_EQ(glMatrix(GL_MODELVIEW_MATRIX), modelview_);
        EXPECT_EQ(glMatrix(GL_PROJECTION_MATRIX), projection_);
        EXPECT_EQ(glInteger(GL_MODELVIEW_STACK_DEPTH), modelviewDepth_);
        EXPECT_EQ(glInteger(GL_PROJECTION_STACK_DEPTH), projectionDepth_);
        EXPECT_TRUE(glIsOn(GL_DEPTH_TEST));
    }

    struct Ink {
        // The edges start outside the frame on the far side, so the first drawn pixel replaces
        // them all. In an empty frame they keep these values, and pixels is 0.
        int pixels = 0, left = GlTestContext::width, bottom = GlTestContext::height;
        int right = -1, top = -1; // the last column and row with ink
        int brightest = 0;
    };
    // The drawn pixels of the frame: how many, how far left and down, how bright.
    Ink ink() const {
        Ink found;
        for (int y = 0; y < GlTestContext::height; ++y) {
            for (int x = 0; x < GlTestContext::width; ++x) {
                const auto c = gl_.pixel(x, y);
                // The strongest channel decides, so a pixel of any colour counts as ink, not just
                // grey or white.
                const int level = std::max({c[0], c[1], c[2]});
                if (level > 0) {
                    ++found.pixels;
                    found.left = std::min(found.left, x);
                    found.bottom = std::min(found.bottom, y);
                    found.right = std::max(found.right, x);
                    found.top = std::max(found.top, y);
                    found.brightest = std::max(found.brightest, level);
                }
            }
        }
        return found;
    }
    std::array<GLfloat, 16> projection_{};
    GLint modelviewDepth_ = 0, projectionDepth_ = 0;
};

// The frame-rate text leaves the current colour white rather than restoring it, unlike the key
// list, which gives back the colour it found.
TEST_F(OverlayGl, DrawsWhiteTextFromFiftyLeftAndTenUpAndRestoresTheState) {
    drawFps(59.96, OverlayScale());

    expectMatricesAsFoundAndDepthTestOn();
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[1], 1);
    EXPECT_EQ(colour[2], 1);

    // The raster position ends after the glyphs of the text, on the baseline 10 pixels up.
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    const std::string text = fpsText(59.96, localeDecimalPoint());
    // Drawing a bitmap glyph moves the raster position by the glyph's width, so the end position
    // is the start plus the summed widths of the same text in the same font.
    const int advance = glutBitmapLength(GLUT_BITMAP_HELVETICA_10,
                                         reinterpret_cast<const unsigned char*>(text.c_str()));
    EXPECT_EQ(raster[0], GlTestContext::width - 50 + advance);
    EXPECT_EQ(raster[1], 10);
    // A raster position that is clipped becomes invalid and its bitmaps are dropped.
    EXPECT_EQ(glInteger(GL_CURRENT_RASTER_POSITION_VALID), GL_TRUE);

    const Ink text1 = ink();
    EXPECT_GT(text1.pixels, 40);
    EXPECT_EQ(text1.brightest, 255);
    EXPECT_GE(text1.left, GlTestContext::width - 50);
    // Two columns of slack for the blank space at the left of the first glyph.
    EXPECT_LE(text1.left, GlTestContext::width - 48);
    EXPECT_GE(text1.bottom, 7); // the descender of the p
    EXPECT_LT(text1.bottom, 10);
}

// Every pixel of the frame, bottom row first.
std::vector<std::array<std::uint8_t, 3>> frame(const GlTestContext& gl) {
    std::vector<std::array<std::uint8_t, 3>> pixels;
    for (int y = 0; y < GlTestContext::height; ++y) {
        for (int x = 0; x < GlTestContext::width; ++x) {
            pixels.push_back(gl.pixel(x, y));
        }
    }
    return pixels;
}

TEST_F(OverlayGl, BelowOneHundredAndFortyFourDpiEveryOverlayIsDrawnAsAtNinetySix) {
    const std::string notices[] = {"picture saved as /home/someone/quor-20261224-101500.png"};
    // Each call starts from a cleared frame and returns all its pixels, so two scales are compared
    // exactly over the three overlays together.
    const auto drawAll = [&](const OverlayScale& scale) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawFps(59.96, scale);
        drawHelp(scale);
        drawNotices(notices, scale);
        return frame(gl_);
    };
    const auto at96 = drawAll(OverlayScale(96));
    EXPECT_EQ(drawAll(OverlayScale()), at96);
    // 143 is the last value before the larger size begins.
    for (const int dpi : {72, 120, 143}) {
        EXPECT_EQ(drawAll(OverlayScale(dpi)), at96) << dpi;
    }
    // Shows that the comparison can fail: at 144 the frame does differ.
    EXPECT_NE(drawAll(OverlayScale(144)), at96);
}

// At 144 dpi the offsets are one and a half times those at 96: 50 becomes 75 and 10 becomes 15.
// The font changes from Helvetica 10 to Helvetica 18.
TEST_F(OverlayGl, At144DpiTheFrameRateTextIsLargerFromSeventyFiveLeftAndFifteenUp) {
    drawFps(59.96, OverlayScale(96));
    const Ink small = ink();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    drawFps(59.96, OverlayScale(144));
    expectMatricesAsFoundAndDepthTestOn();
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    const std::string text = fpsText(59.96, localeDecimalPoint());
    const int advance = glutBitmapLength(GLUT_BITMAP_HELVETICA_18,
                                         reinterpret_cast<const unsigned char*>(text.c_str()));
    EXPECT_EQ(raster[0], GlTestContext::width - 75 + advance);
    EXPECT_EQ(raster[1], 15);

    const Ink large = ink();
    EXPECT_EQ(large.brightest, 255);
    EXPECT_GE(large.left, GlTestContext::width - 75);
    EXPECT_LE(large.left, GlTestContext::width - 73);
    EXPECT_LT(large.bottom, 15); // the descender of the p
    // The multiplication comes first because 3 / 2 alone is 1 in integers. A span of 9 rows, for
    // example, asks for at least 13.
    EXPECT_GE(large.top - large.bottom, (small.top - small.bottom) * 3 / 2);
    EXPECT_GE(large.right - large.left, (small.right - small.left) * 3 / 2);
}

TEST_F(OverlayGl, At144DpiTheNoticesStandAboveTheLargerFrameRateRowInLargerLines) {
    const std::string notices[] = {"2 textures lost: see Log.txt"};
    drawNotices(notices, OverlayScale(144));
    // The bounds below are those of the glyphs. They rely on the panel behind the text staying
    // black on the black frame, where it does not count as ink.
    const Ink found = ink();
    const OverlayScale scale(144);
    // The text width is the window less a margin of 9 and a padding of 6 on both sides. The bounds
    // below hold for a single line, so the test stops if the notice wraps.
    ASSERT_EQ(wrapText(scale, notices[0], GlTestContext::width - 2 * (9 + 6)).size(), 1u);
    // One line of 21 pixels on the panel, 6 of padding below it, above the row of 33.
    EXPECT_GE(found.bottom, 33 + 6);
    EXPECT_LT(found.top, 33 + 6 + 21);
    EXPECT_GE(found.top - found.bottom, 15); // Helvetica 18's ascent and descent
    EXPECT_GE(found.left, 9 + 6);
}

TEST_F(OverlayGl, WithLightingTheTextIsTheAmbientGrey) {
    glEnable(GL_LIGHTING);
    drawFps(0, OverlayScale());
    glDisable(GL_LIGHTING);
    const Ink found = ink();
    EXPECT_GT(found.pixels, 20);
    EXPECT_GE(found.brightest, 9); // 0.04 of full scale
    EXPECT_LE(found.brightest, 11);
}

TEST_F(OverlayGl, TheKeyListStandsAtTheUpperLeftInWhiteWhateverTheMenuSwitchedOn) {
    glEnable(GL_LIGHTING);
    // Culling front faces or drawing polygons as lines would spoil a filled panel, so the overlay
    // has to override these settings while it draws and put them back afterwards.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    drawHelp(OverlayScale());

    expectMatricesAsFoundAndDepthTestOn();
    EXPECT_TRUE(glIsOn(GL_LIGHTING));
    EXPECT_TRUE(glIsOn(GL_CULL_FACE));
    EXPECT_FALSE(glIsOn(GL_BLEND));
    // GL_POLYGON_MODE returns two values, front and back, so the array needs room for both.
    GLint polygonModes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    EXPECT_EQ(polygonModes[0], GL_LINE);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.5f);
    EXPECT_EQ(colour[1], 0.2f);
    EXPECT_EQ(colour[2], 0.1f);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // White glyphs, all in the upper left corner.
    int white = 0, outside = 0;
    for (int y = 0; y < GlTestContext::height; ++y) {
        for (int x = 0; x < GlTestContext::width; ++x) {
            const auto c = gl_.pixel(x, y);
            if (c[0] == 255 && c[1] == 255 && c[2] == 255) {
                ++white;
                const bool upperLeft = x < 200 && y > GlTestContext::height - 150;
                outside += upperLeft ? 0 : 1;
            }
        }
    }
    EXPECT_GT(white, 300);
    EXPECT_EQ(outside, 0);
    EXPECT_FALSE(helpLines().empty());
}

// Needs no context, as it only compares the two lists. The first and last entries must be the same
// in both, so the two additional lines stand between them.
TEST(HelpLines, aSceneAtAPersonsScaleAddsRunningAndTheFlyKeyToTheStandardList) {
    const std::vector<HelpLine> standard = helpLines(), walking = helpLines(true);
    ASSERT_EQ(walking.size(), standard.size() + 2);
    const auto has = [](const std::vector<HelpLine>& lines, std::string_view keys) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const HelpLine& line) { return line.keys == keys; });
    };
    EXPECT_TRUE(has(walking, "F"));
    EXPECT_TRUE(has(walking, "Shift"));
    EXPECT_FALSE(has(standard, "F"));
    EXPECT_EQ(walking.front().keys, standard.front().keys);
    EXPECT_EQ(walking.back().keys, standard.back().keys);
}

TEST_F(OverlayGl, NoticesStandAboveTheFrameRateRowWrappedToTheWindow) {
    drawNotices({}, OverlayScale());
    EXPECT_EQ(ink().pixels, 0) << "no notice, nothing drawn";

    // Lighting would turn the text grey, as it does for the frame rate; the notices must still
    // come out white and leave lighting on.
    glEnable(GL_LIGHTING);
    const std::string notices[] = {
        "picture saved as /home/someone/a/folder/with/a/long/name/quor-20261224-101500.png",
        "2 textures could not be loaded: see Log.txt"};
    drawNotices(notices, OverlayScale());
    expectMatricesAsFoundAndDepthTestOn();
    EXPECT_TRUE(glIsOn(GL_LIGHTING));
    glDisable(GL_LIGHTING);

    // White glyphs over a dimmed panel, all between the frame-rate row and the key list.
    int white = 0, outside = 0, top = 0;
    for (int y = 0; y < GlTestContext::height; ++y) {
        for (int x = 0; x < GlTestContext::width; ++x) {
            const auto c = gl_.pixel(x, y);
            if (c[0] == 255 && c[1] == 255 && c[2] == 255) {
                ++white;
                top = std::max(top, y);
                // The frame-rate row takes the lowest 22 rows, and a margin of 6 columns stays
                // free at each side.
                outside += (y >= 22 && x >= 6 && x < GlTestContext::width - 6) ? 0 : 1;
            }
        }
    }
    EXPECT_GT(white, 300);
    EXPECT_EQ(outside, 0);
    // One row of 12 pixels per wrapped line, the panel's padding of 4 above and below.
    const std::size_t rows =
        wrapText(OverlayScale(), notices[0], GlTestContext::width - 20).size() +
        wrapText(OverlayScale(), notices[1], GlTestContext::width - 20).size();
    // Two unwrapped notices would give 2 rows, so 3 proves that at least one was wrapped.
    EXPECT_GE(rows, 3u);
    // The highest white pixel must lie in the top row of text. With 3 rows that is above 22 + 4 +
    // 24 = 50 and below 22 + 4 + 36 = 62.
    EXPECT_GT(top, 22 + 4 + int(rows - 1) * 12);
    EXPECT_LT(top, 22 + 4 + int(rows) * 12);
}

TEST_F(OverlayGl, TextWrapsAtSpacesThenAfterSeparatorsThenAnywhere) {
    // The limit is the exact width of a text that must stay whole, so a line that just fits is
    // accepted. With an underscore in place of the space the text is too wide and breaks after the
    // separator, which stays on the upper line.
    const int width = textWidth(OverlayScale(), "a folder/with");
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"short", {"short"}},
        {"a folder/with words", {"a folder/with", "words"}},
        {"a_folder/with", {"a_folder/", "with"}},
        {"C:\\a_folder\\with", {"C:\\a_folder\\", "with"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> lines = wrapText(OverlayScale(), c.text, width);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines) {
            // Measured apart from the expected strings, so the width limit itself is checked too.
            EXPECT_LE(textWidth(OverlayScale(), line), width);
        }
    }
    // A word wider than the line is cut where the line is full, never into nothing.
    const std::vector<std::string> cut =
        wrapText(OverlayScale(), "mmmmmmmm", textWidth(OverlayScale(), "mmm"));
    EXPECT_EQ(cut, (std::vector<std::string>{"mmm", "mmm", "mm"}));
    // One pixel is too narrow for any of these letters. A line still takes one character, since
    // otherwise the wrapping would make no progress.
    EXPECT_EQ(wrapText(OverlayScale(), "abc", 1), (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
