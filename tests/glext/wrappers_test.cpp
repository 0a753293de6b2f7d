// The wrappers over a real context: the client-side switch goes through a call thunk and never
// creates the entry table; the first table wrapper creates and binds it, once.
#include "tests/support/gl_test_context.h"

#include "glext/spare_wrappers.h"
#include "glext/unit_switch.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

std::int32_t word(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// One test, because the module's state lives for the whole process, as in the viewer.
TEST(Wrappers, switchUnitsThenReachTheBufferMatrixAndTextureEntries) {
    GlTestContext gl;
    ASSERT_TRUE(gl.ok());

    // Before the lookup the address is 0: nothing is called.
    extClientActiveTexture(GL_TEXTURE1_ARB);
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0_ARB);

    initClientActiveTexture();
    extClientActiveTexture(GL_TEXTURE1_ARB);
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE1_ARB);
    extClientActiveTexture(GL_TEXTURE0_ARB);
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0_ARB);
    EXPECT_EQ(glExtInstance(), nullptr) << "the client-side switch must not create the table";
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0_ARB);

    extActiveTexture(GL_TEXTURE1_ARB);
    ClsGLext_ARB* const created = glExtInstance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1_ARB);
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0_ARB);
    extActiveTexture(GL_TEXTURE0_ARB);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0_ARB);
    EXPECT_EQ(glExtInstance(), created) << "later calls create nothing";

    // Buffers: generate, bind, fill, delete.
    GLuint buffers[2] = {0, 0};
    extGenBuffers(2, word(buffers));
    ASSERT_NE(buffers[0], 0u);
    ASSERT_NE(buffers[1], buffers[0]);
    extBindBuffer(GL_ARRAY_BUFFER_ARB, static_cast<std::int32_t>(buffers[1]));
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(buffers[1]));
    const float data[6] = {1, 2, 3, 4, 5, 6};
    extBufferData(GL_ARRAY_BUFFER_ARB, sizeof data, word(data), GL_STATIC_DRAW_ARB);
    GLint size = 0, usage = 0;
    glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
    glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_USAGE_ARB, &usage);
    EXPECT_EQ(size, static_cast<GLint>(sizeof data));
    EXPECT_EQ(usage, GL_STATIC_DRAW_ARB);
    float back[6] = {};
    glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof back, back);
    EXPECT_EQ(back[5], 6.0f);
    extDeleteBuffers(2, word(buffers));
    EXPECT_FALSE(glIsBufferARB(buffers[0]));
    EXPECT_FALSE(glIsBufferARB(buffers[1]));

    // The transpose load: row-major in, column-major in the matrix stack.
    glMatrixMode(GL_MODELVIEW);
    float rows[16];
    for (int i = 0; i < 16; ++i)
        rows[i] = static_cast<float>(i + 1);
    extLoadTransposeMatrixf(word(rows));
    float columns[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, columns);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(columns[c * 4 + r], rows[r * 4 + c]) << r << "," << c;

    // A 4 x 8 DXT1 image: 16 bytes, its eight arguments in order, the data last.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char blocks[16] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x1F, 0, 0, 0, 0, 0, 0, 0};
    extCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 4, 8, 0,
                            sizeof blocks, word(blocks));
    GLint width = 0, height = 0, format = 0, stored = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &stored);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(format, GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
    EXPECT_EQ(stored, 16);
    unsigned char readBack[16] = {};
    glGetCompressedTexImageARB(GL_TEXTURE_2D, 0, readBack);
    EXPECT_EQ(0, std::memcmp(readBack, blocks, sizeof blocks));
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
