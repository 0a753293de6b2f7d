/*
 * Turns a read TGA image into a mipmapped GL texture. uploadTgaTexture picks the formats from the
 * bytes per pixel, generates and binds a name and sets its parameters, then has
 * buildMipmapsFromPackedRows pass the pixels to GLU under a temporary pixel-store state. GL keeps
 * its own copy, so the image may be freed after the call.
 */
#include "scene/tga_upload.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

namespace {

struct UploadFormat {
    GLenum pixelFormat;
    GLint internalFormat;
};

UploadFormat uploadFormatFor(std::int32_t bytesPerPixel) {
    if (bytesPerPixel == 3)
        return {GL_BGR_EXT, GL_COMPRESSED_RGB_ARB};
    return {GL_BGRA_EXT, GL_COMPRESSED_RGBA_ARB};
}

// TGA rows are packed; GL's default unpack alignment of 4 would read rows of 3-byte pixels past
// the end of the buffer. The previous pixel-store state is restored afterwards.
GLint buildMipmapsFromPackedRows(const TgaLayout& layout, UploadFormat format,
                                 const std::uint8_t* pixels) {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row length 0 makes GL take the image width as the row length: with alignment 1, a row of 5
    // three-byte pixels is 15 bytes.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    const GLint result =
        gluBuild2DMipmaps(GL_TEXTURE_2D, format.internalFormat, layout.width, layout.height,
                          format.pixelFormat, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    return result;
}

} // namespace

std::uint32_t uploadTgaTexture(const TgaImage& image, const LogSink& log) {
    const UploadFormat format = uploadFormatFor(image.layout.bytesPerPixel);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The name is returned after a GLU error too. The sink is tested because calling an empty
    // std::function throws.
    if (buildMipmapsFromPackedRows(image.layout, format, image.pixels.get()) != 0 && log)
        log("Error gluBuild2DMipmaps");
    return name;
}
