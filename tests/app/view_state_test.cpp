// The form's fixed GL state and its resize, read back from a real context.
#include "app/pixel_format.h"
#include "app/view_state.h"
#include "tests/app/form_fixture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Matrix = std::array<double, 16>;

// Takes the name of a matrix to read, such as GL_PROJECTION_MATRIX, not a matrix mode such as
// GL_PROJECTION.
Matrix current(GLenum which) {
    Matrix m{};
    glGetDoublev(which, m.data());
    return m;
}

// Lets GLU compute the expected projection in the same context. The push and pop keep the
// projection under test intact, but the matrix mode is left at GL_MODELVIEW whatever it was
// before.
Matrix perspective(double aspect) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(60.0, aspect, 0.1, 10000.0);
    // Has to be read before the pop brings the old matrix back.
    Matrix m = current(GL_PROJECTION_MATRIX);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return m;
}

std::array<int, 4> viewport() {
    std::array<int, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

} // namespace

TEST(PixelFormat, AsksForDoubleBufferedRgbaWithDepthAndStencil) {
    const PIXELFORMATDESCRIPTOR pfd = requestedPixelFormat();
    EXPECT_EQ(pfd.nSize, 40);
    EXPECT_EQ(pfd.nVersion, 1);
    EXPECT_EQ(pfd.dwFlags, 0x25u);
    EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(pfd.cColorBits, 32);
    EXPECT_EQ(pfd.cAccumBits, 0);
    EXPECT_EQ(pfd.cDepthBits, 24);
    EXPECT_EQ(pfd.cStencilBits, 8);
    EXPECT_EQ(pfd.iLayerType, PFD_MAIN_PLANE);
}

// GL starts with GL_LESS, GL_BACK and both tests disabled, so those checks show that the call took
// effect. GL_SMOOTH is the initial shade model and would read back without it.
TEST_F(FormTest, StartUpGlStateReadsBack) {
    applyFixedGlState();
    std::array<float, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_FLOAT_EQ(clear[0], 0.1f);
    EXPECT_FLOAT_EQ(clear[1], 0.2f);
    EXPECT_FLOAT_EQ(clear[2], 0.5f);
    EXPECT_FLOAT_EQ(clear[3], 0.0f);
    GLint value = 0;
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_FRONT);

    // The surface is what the form asked for.
    GLint depth = 0, stencil = 0;
    // These belong to the surface created by the fixture, and applyFixedGlState cannot change
    // them.
    GLboolean doubleBuffer = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    EXPECT_TRUE(doubleBuffer);
}

TEST_F(FormTest, ResizeSetsAspectViewportAndProjection) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{312, 213}, Case{800, 600}, Case{100, 1}}) {
        // Starting from 0 shows that resizeView itself stores the ratio.
        double aspect = 0;
        resizeView(c.width, c.height, aspect);
        EXPECT_DOUBLE_EQ(aspect, double(c.width) / double(c.height));
        EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, c.width, c.height}));
        GLint mode = 0;
        // Read before perspective() is called, since that sets GL_MODELVIEW itself and would hide
        // a wrong mode.
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        const Matrix expected = perspective(aspect);
        const Matrix actual = current(GL_PROJECTION_MATRIX);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(actual[i], expected[i], 1e-6) << c.width << "x" << c.height << " " << i;
        }
    }
}

// Dividing 400 by a height of 0 would give an infinite aspect. The call must leave the ratio at
// 2.0 from 400x200, along with the viewport and the projection.
TEST_F(FormTest, HeightZeroKeepsTheView) {
    double aspect = 0;
    resizeView(400, 200, aspect);
    const Matrix before = current(GL_PROJECTION_MATRIX);
    resizeView(400, 0, aspect);
    EXPECT_DOUBLE_EQ(aspect, 2.0);
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, 400, 200}));
    const Matrix after = current(GL_PROJECTION_MATRIX);
    // Compared exactly, without the tolerance used for a newly computed projection, because
    // nothing may have been loaded in between.
    EXPECT_EQ(before, after);
    for (double v : after) {
        EXPECT_TRUE(std::isfinite(v));
    }
}
