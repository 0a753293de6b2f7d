// The renderer's drawing and the GL state it leaves, read back from a real Mesa context.
#include "glext/unit_switch.h"
#include "render/renderer.h"
#include "tests/support/gl_state.h"
#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// A 2 x 1 texture: texel 0 at u < 0.5, texel 1 above; nearest filtering, so it is complete
// without mipmaps.
GLuint makeTexture(Rgb texel0, Rgb texel1) {
    const std::uint8_t pixels[6] = {texel0[0], texel0[1], texel0[2],
                                    texel1[0], texel1[1], texel1[2]};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

constexpr Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, white{255, 255, 255},
    grey{128, 128, 128}, black{0, 0, 0};

// Nine vertices in clip space (the test's matrices are identities): a quad over the left half
// (vertices 0 to 5) and a triangle over the right half (6 to 8). Base coordinates pick texel 0
// of the base textures and lightmap coordinates texel 1 of the lightmaps.
Geometry nineVertices() {
    Geometry g;
    g.vertexCount = 9;
    g.vertices = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0},  {-1, -1, 0}, {0, 1, 0},
                  {-1, 1, 0},  {0, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    g.normals.assign(9, Vector3{0, 0, 1});
    g.colors.assign(9, Color4{1, 0.5f, 0.25f, 0});
    g.texCoords.assign(9, Vector3{});
    g.texCoords2.assign(9, Vector3{});
    // Packed (u, v) pairs from the start of the Vector3 storage.
    auto* base = reinterpret_cast<float*>(g.texCoords.data());
    auto* light = reinterpret_cast<float*>(g.texCoords2.data());
    for (int i = 0; i < 9; ++i) {
        base[2 * i] = 0.25f;
        base[2 * i + 1] = 0.5f;
        light[2 * i] = 0.75f;
        light[2 * i + 1] = 0.5f;
    }
    g.textureIds.assign(9, 0);
    g.texture2Ids.assign(9, 0);
    g.batches = {{0, 0, -1, 0}};
    return g;
}

class SceneGl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gl_.ok()) << "no GL context on this display";
        initClientActiveTexture();
        glClearColor(0, 0, 0, 0);
        textures_[0] = makeTexture(red, blue);
        textures_[2] = makeTexture(green, blue);
        lightmaps_[0] = makeTexture(grey, white);
        lightmaps_[1] = makeTexture(white, grey);
    }

    // Leaves modelview current with a matrix that is not the identity, unit 1 active on
    // both sides with 2D texturing on, and blending on: what the frame must or must not touch.
    void disturb() {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.5f, 0, 0);
        glActiveTexture(GL_TEXTURE1);
        glClientActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glClearColor(0, 0, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT); // something to clear away
        glClearColor(0, 0, 0, 0);
    }

    // State of one texture unit, selected on both sides for the reads.
    struct Unit {
        bool texture2d, coordArray;
        GLint binding, envMode, coordSize, coordStride;
        const void* coordPointer;
    };
    Unit unit(GLenum which) {
        const GLint active = glInteger(GL_ACTIVE_TEXTURE);
        const GLint client = glInteger(GL_CLIENT_ACTIVE_TEXTURE);
        glActiveTexture(which);
        glClientActiveTexture(which);
        Unit u{};
        u.texture2d = glIsOn(GL_TEXTURE_2D);
        u.coordArray = glIsOn(GL_TEXTURE_COORD_ARRAY);
        u.binding = glInteger(GL_TEXTURE_BINDING_2D);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &u.envMode);
        u.coordSize = glInteger(GL_TEXTURE_COORD_ARRAY_SIZE);
        u.coordStride = glInteger(GL_TEXTURE_COORD_ARRAY_STRIDE);
        void* pointer = nullptr;
        glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
        u.coordPointer = pointer;
        glActiveTexture(active);
        glClientActiveTexture(client);
        return u;
    }

    static bool isIdentity(const std::array<GLfloat, 16>& m) {
        for (int i = 0; i < 16; ++i) {
            if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) {
                return false;
            }
        }
        return true;
    }

    GlTestContext gl_;
    TextureTable textures_{};
    TextureTable lightmaps_{};
};

constexpr int leftX = GlTestContext::width / 4, rightX = GlTestContext::width * 7 / 8;
constexpr int midY = GlTestContext::height / 2;

TEST_F(SceneGl, WithNoVerticesOnlyClearsAndResetsTheModelview) {
    const ClsGLext_ARB* table = glExtInstance();
    Geometry g = nineVertices();
    g.vertexCount = 0;
    g.batches.push_back({0, 9, 0, 0});
    g.batchCount = 1;
    disturb();
    drawScene(g, textures_, lightmaps_);

    EXPECT_EQ(gl_.pixel(leftX, midY), black);
    EXPECT_TRUE(isIdentity(glMatrix(GL_MODELVIEW_MATRIX)));
    EXPECT_TRUE(glIsOn(GL_BLEND)); // not even the blend switch
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(glInteger(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_TRUE(glIsOn(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsOn(GL_VERTEX_ARRAY));
    EXPECT_EQ(glExtInstance(), table); // no unit switch ran
}

TEST_F(SceneGl, WithVerticesButNoBatchesAlsoSwitchesBlendingOff) {
    Geometry g = nineVertices();
    disturb();
    drawScene(g, textures_, lightmaps_);

    EXPECT_EQ(gl_.pixel(leftX, midY), black);
    EXPECT_EQ(gl_.pixel(rightX, midY), black);
    EXPECT_TRUE(isIdentity(glMatrix(GL_MODELVIEW_MATRIX)));
    EXPECT_FALSE(glIsOn(GL_BLEND));
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(glInteger(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_TRUE(glIsOn(GL_TEXTURE_2D));
}

// The batches (0, 6, 0, 1) and (6, 3, 2, 0): base texture replaces, lightmap modulates.
TEST_F(SceneGl, EachBatchDrawsItsRangeWithItsTexturesOnTheTwoUnits) {
    Geometry g = nineVertices();
    g.batches.push_back({0, 6, 0, 1});
    g.batches.push_back({6, 3, 2, 0});
    g.batchCount = 2;
    disturb();
    drawScene(g, textures_, lightmaps_);

    EXPECT_EQ(gl_.pixel(leftX, midY), (Rgb{128, 0, 0})); // red of wall x grey of lightmap 1
    EXPECT_EQ(gl_.pixel(rightX, midY / 2), green);       // green x white of lightmap 0
    EXPECT_EQ(gl_.pixel(GlTestContext::width * 5 / 8, GlTestContext::height * 7 / 8),
              black); // no vertex

    // The state the overlay draws in.
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(glInteger(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
    const Unit u0 = unit(GL_TEXTURE0), u1 = unit(GL_TEXTURE1);
    EXPECT_FALSE(u0.texture2d);
    EXPECT_FALSE(u1.texture2d);
    EXPECT_FALSE(u0.coordArray);
    EXPECT_FALSE(u1.coordArray);
    EXPECT_FALSE(glIsOn(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsOn(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsOn(GL_COLOR_ARRAY));
    EXPECT_EQ(u0.envMode, GL_REPLACE);
    EXPECT_EQ(u1.envMode, GL_MODULATE);
    EXPECT_EQ(u0.binding, static_cast<GLint>(textures_[2])); // the last batch's stay bound
    EXPECT_EQ(u1.binding, static_cast<GLint>(lightmaps_[0]));
    EXPECT_FALSE(glIsOn(GL_BLEND));
    EXPECT_TRUE(isIdentity(glMatrix(GL_MODELVIEW_MATRIX)));

    // The five arrays: start of each buffer, sizes and strides.
    EXPECT_EQ(u0.coordPointer, g.texCoords.data());
    EXPECT_EQ(u1.coordPointer, g.texCoords2.data());
    EXPECT_EQ(u0.coordSize, 2);
    EXPECT_EQ(u0.coordStride, 8);
    EXPECT_EQ(u1.coordSize, 2);
    EXPECT_EQ(u1.coordStride, 8);
    void* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, g.vertices.data());
    glGetPointerv(GL_NORMAL_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, g.normals.data());
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, g.colors.data());
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_SIZE), 3);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_STRIDE), 0);
    EXPECT_EQ(glInteger(GL_NORMAL_ARRAY_STRIDE), 0);
    EXPECT_EQ(glInteger(GL_COLOR_ARRAY_SIZE), 3);
    EXPECT_EQ(glInteger(GL_COLOR_ARRAY_STRIDE), 16);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_TYPE), GL_FLOAT);
    EXPECT_EQ(glInteger(GL_COLOR_ARRAY_TYPE), GL_FLOAT);
}

TEST_F(SceneGl, ATableEntryOfZeroOrAnIdOutsideTheTablesBindsTheDefaultTexture) {
    // With GL's default texture (no image) a unit passes its input through: the vertex colour
    // (1, 0.5, 0.25) read with the 16-byte stride, times the lightmap where one is bound.
    const struct {
        std::int32_t textureId, lightmapId;
        Rgb left;
    } cases[] = {
        {256, 0, {255, 128, 64}}, // past the end of both tables
        {-1, 1, {128, 64, 32}},   // before the start; lightmap 1 is grey at u = 0.75
        {5, 300, {255, 128, 64}}, // entries that hold 0
        {0, -7, {255, 0, 0}},
    };
    for (const auto& c : cases) {
        Geometry g = nineVertices();
        g.batches.push_back({0, 6, c.textureId, c.lightmapId});
        g.batchCount = 1;
        drawScene(g, textures_, lightmaps_);
        const Rgb seen = gl_.pixel(leftX, midY);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(seen[i], c.left[i], 1) << c.textureId << ", " << c.lightmapId;
        }
        const Unit u0 = unit(GL_TEXTURE0), u1 = unit(GL_TEXTURE1);
        const bool baseInside = c.textureId >= 0 && c.textureId < 256;
        const bool lightInside = c.lightmapId >= 0 && c.lightmapId < 256;
        EXPECT_EQ(u0.binding, baseInside ? static_cast<GLint>(textures_[c.textureId]) : 0);
        EXPECT_EQ(u1.binding, lightInside ? static_cast<GLint>(lightmaps_[c.lightmapId]) : 0);
    }
}

TEST_F(SceneGl, EveryFrameRepeatsTheSameResult) {
    Geometry g = nineVertices();
    g.batches.push_back({0, 6, 0, 1});
    g.batches.push_back({6, 3, 2, 0});
    g.batches.push_back({0, 3, 2, 1}); // a third batch over part of the quad, drawn last
    g.batchCount = 3;
    for (int frame = 0; frame < 3; ++frame) {
        drawScene(g, textures_, lightmaps_);
        EXPECT_EQ(gl_.pixel(leftX, midY / 4), (Rgb{0, 128, 0})); // the third batch's triangle
        EXPECT_EQ(gl_.pixel(leftX / 2, midY * 7 / 4), (Rgb{128, 0, 0}));
        EXPECT_EQ(gl_.pixel(rightX, midY / 2), green);
        EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
        gl_.swap();
    }
}

// Red of wall x lightmap 1 on the left, green x white of lightmap 0 on the right: scaled, the
// product brightens and stops at full.
TEST_F(SceneGl, AScaledLightmapMultipliesTheProductOnUnit1) {
    const struct {
        std::uint8_t light;
        int scale;
        std::uint8_t red;
        GLint envMode;
    } cases[] = {
        {50, 1, 50, GL_MODULATE},   {50, 2, 100, GL_COMBINE},
        {50, 4, 200, GL_COMBINE},   {128, 2, 255, GL_COMBINE}, // clamped
        {128, 1, 128, GL_MODULATE}, // back again: the scale does not linger
    };
    Geometry g = nineVertices();
    g.batches.push_back({0, 6, 0, 1});
    g.batches.push_back({6, 3, 2, 0});
    g.batchCount = 2;
    for (const auto& c : cases) {
        lightmaps_[1] = makeTexture(white, Rgb{c.light, c.light, c.light});
        drawScene(g, textures_, lightmaps_, c.scale);
        const Rgb left = gl_.pixel(leftX, midY);
        EXPECT_NEAR(left[0], c.red, 1) << int(c.light) << " x " << c.scale;
        EXPECT_EQ(left[1], 0);
        EXPECT_EQ(gl_.pixel(rightX, midY / 2), green) << c.scale;
        EXPECT_EQ(unit(GL_TEXTURE1).envMode, c.envMode) << c.scale;
        EXPECT_EQ(unit(GL_TEXTURE0).envMode, GL_REPLACE) << c.scale;
    }
}

TEST_F(SceneGl, ABatchCountPastTheTableDrawsOnlyTheTablesBatches) {
    Geometry g = nineVertices();
    g.batches.push_back({0, 6, 0, 1});
    g.batchCount = 5;
    drawScene(g, textures_, lightmaps_);
    EXPECT_EQ(gl_.pixel(leftX, midY), (Rgb{128, 0, 0}));
    EXPECT_EQ(gl_.pixel(rightX, midY / 2), black);
}

} // namespace
