// The order of the renderer's GL calls, each with the active texture units (server and client
// side) it was made on.
#include "glext/unit_switch.h"
#include "render/renderer.h"
#include "tests/support/gl_calls.h"
#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A pointer as the recorder writes it.
std::string address(const void* pointer) {
    char text[24];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// Nine vertices with their buffers; what they hold does not matter to the calls.
Geometry nineVertices() {
    Geometry g;
    g.vertexCount = 9;
    g.vertices.assign(9, Vector3{});
    g.normals.assign(9, Vector3{0, 0, 1});
    g.colors.assign(9, Color4{1, 1, 1, 1});
    g.texCoords.assign(9, Vector3{});
    g.texCoords2.assign(9, Vector3{});
    g.textureIds.assign(9, 0);
    g.texture2Ids.assign(9, 0);
    g.batches = {{0, 0, -1, 0}};
    return g;
}

// The calls of one batch drawn from vertex first, count vertices, with base texture name base
// and lightmap name light: unit 0 set up, unit 1 set up, the three arrays, the draw, the three
// arrays off, unit 1 off, unit 0 off. A lightmap scale above 1 sets unit 1 to the combine
// mode's product, scaled.
std::vector<std::string> batchCalls(const Geometry& g, int first, int count, GLuint base,
                                    GLuint light, int scale = 1) {
    const std::string u0 = " @ unit 0/0", u1 = " @ unit 1/1";
    std::vector<std::string> calls = {
        "glEnable 0xde1" + u0,
        "glBindTexture 0xde1 " + std::to_string(base) + u0,
        "glTexEnvi 0x2300 0x2200 0x1e01" + u0, // GL_REPLACE
        "glTexCoordPointer 2 0x1406 8 " + address(g.texCoords.data()) + u0,
        "glEnableClientState 0x8078" + u0,
        "glEnable 0xde1" + u1,
        "glBindTexture 0xde1 " + std::to_string(light) + u1,
        "glTexEnvi 0x2300 0x2200 0x2100" + u1, // GL_MODULATE
        "glTexCoordPointer 2 0x1406 8 " + address(g.texCoords2.data()) + u1,
        "glEnableClientState 0x8078" + u1,
        "glEnableClientState 0x8074" + u1, // vertex, normal, colour arrays
        "glEnableClientState 0x8075" + u1,
        "glEnableClientState 0x8076" + u1,
        "glVertexPointer 3 0x1406 0 " + address(g.vertices.data()) + u1,
        "glNormalPointer 0x1406 0 " + address(g.normals.data()) + u1,
        "glColorPointer 3 0x1406 16 " + address(g.colors.data()) + u1,
        "glDrawArrays 0x4 " + std::to_string(first) + " " + std::to_string(count) + u1,
        "glDisableClientState 0x8074" + u1,
        "glDisableClientState 0x8075" + u1,
        "glDisableClientState 0x8076" + u1,
        "glDisableClientState 0x8078" + u1,
        "glDisable 0xde1" + u1,
        "glDisableClientState 0x8078" + u0,
        "glDisable 0xde1" + u0,
    };
    if (scale > 1) {
        calls[7] = "glTexEnvi 0x2300 0x2200 0x8570" + u1; // GL_COMBINE
        calls.insert(calls.begin() + 10,
                     {"glTexEnvi 0x2300 0x8571 0x2100" + u1, // GL_COMBINE_RGB: GL_MODULATE
                      "glTexEnvi 0x2300 0x8573 0x" + std::to_string(scale) + u1}); // GL_RGB_SCALE
    }
    return calls;
}

class SceneCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gl_.ok()) << "no GL context on this display";
        initClientActiveTexture();
        textures_[0] = 11;
        textures_[2] = 12;
        lightmaps_[0] = 21;
        lightmaps_[1] = 22;
    }
    std::vector<std::string> draw(const Geometry& g, int lightmapScale = 1) {
        glcalls::start(glcalls::Units::noted);
        drawScene(g, textures_, lightmaps_, lightmapScale);
        glcalls::stop();
        return glcalls::calls;
    }
    GlTestContext gl_;
    TextureTable textures_{};
    TextureTable lightmaps_{};
};

const std::string clear = "glClear 0x4100 @ unit 0/0"; // colour and depth buffers
const std::string identity = "glLoadIdentity @ unit 0/0";

TEST_F(SceneCalls, NoVerticesClearsAndResetsTheMatrixOnly) {
    Geometry g = nineVertices();
    g.vertexCount = 0;
    g.batches.push_back({0, 9, 0, 0});
    g.batchCount = 1;
    EXPECT_EQ(draw(g), (std::vector<std::string>{clear, identity}));
}

TEST_F(SceneCalls, NoBatchesAddsTheBlendSwitch) {
    EXPECT_EQ(draw(nineVertices()),
              (std::vector<std::string>{clear, identity, "glDisable 0xbe2 @ unit 0/0"}));
}

TEST_F(SceneCalls, EveryBatchIssuesTheWholeSequenceWithItsRangeAndTextures) {
    Geometry g = nineVertices();
    g.batches.push_back({0, 6, 0, 1});
    g.batches.push_back({6, 3, 2, 0});
    g.batchCount = 2;
    std::vector<std::string> expected = {clear, identity};
    for (const auto& batch : {batchCalls(g, 0, 6, 11, 22), batchCalls(g, 6, 3, 12, 21)})
        expected.insert(expected.end(), batch.begin(), batch.end());
    expected.push_back("glDisable 0xbe2 @ unit 0/0");
    EXPECT_EQ(draw(g), expected);
}

TEST_F(SceneCalls, AScaledLightmapIsDrawnThroughTheCombineModeOnUnit1Only) {
    Geometry g = nineVertices();
    g.batches.push_back({0, 6, 0, 1});
    g.batches.push_back({6, 3, 2, 0});
    g.batchCount = 2;
    for (const int scale : {2, 4}) {
        std::vector<std::string> expected = {clear, identity};
        for (const auto& batch :
             {batchCalls(g, 0, 6, 11, 22, scale), batchCalls(g, 6, 3, 12, 21, scale)})
            expected.insert(expected.end(), batch.begin(), batch.end());
        expected.push_back("glDisable 0xbe2 @ unit 0/0");
        EXPECT_EQ(draw(g, scale), expected) << scale;
    }
    // A scene of scale 1 gets the very calls of one drawn without it.
    EXPECT_EQ(draw(g, 1), draw(g));
}

} // namespace
