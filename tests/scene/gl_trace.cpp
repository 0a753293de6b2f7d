/*
 * Defines GL and GLU functions inside the executable, so the calls under test land here, are
 * written down as text and are passed on to the library function that next() finds once per
 * wrapper. While the real gluBuild2DMipmaps runs, insideBuild is above zero: record() then drops
 * what GLU itself calls, and glTexImage2D notes the level in mipmapLevels instead. The lists and
 * failure switches are globals that carry over between tests until reset() is called.
 */
#include "tests/scene/gl_trace.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <dlfcn.h>

namespace gltrace {

std::vector<std::string> calls;
std::vector<std::string> mipmapLevels;
int forcedBuildResult = 0;
bool forceNotTexture = false;
namespace {
int insideBuild = 0;
} // namespace

void reset() {
    calls.clear();
    mipmapLevels.clear();
    forcedBuildResult = 0;
    forceNotTexture = false;
}

namespace {

// The library's own definition: the next one after this executable's, or GLU's when nothing
// else made the linker keep GLU loaded.
template <typename F> F next(const char* name) {
    // RTLD_NEXT skips the executable's own definition. An ordinary lookup by name could find the
    // wrapper again, which would then call itself without end.
    if (void* found = dlsym(RTLD_NEXT, name))
        return reinterpret_cast<F>(found);
    // The handle is never closed, because the wrappers keep function pointers into the library in
    // their statics.
    static void* glu = dlopen("libGLU.so.1", RTLD_NOW | RTLD_GLOBAL);
    return reinterpret_cast<F>(glu ? dlsym(glu, name) : nullptr);
}

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

void record(std::string text) {
    if (insideBuild == 0)
        calls.push_back(std::move(text));
}

} // namespace
} // namespace gltrace

using namespace gltrace;

extern "C" {

void glGenTextures(GLsizei n, GLuint* names) {
    static auto real = next<void (*)(GLsizei, GLuint*)>("glGenTextures");
    record("glGenTextures " + std::to_string(n));
    real(n, names);
}

void glBindTexture(GLenum target, GLuint name) {
    static auto real = next<void (*)(GLenum, GLuint)>("glBindTexture");
    record("glBindTexture " + hex(target));
    real(target, name);
}

void glPixelTransferf(GLenum name, GLfloat value) {
    static auto real = next<void (*)(GLenum, GLfloat)>("glPixelTransferf");
    char text[64];
    // %g drops trailing zeros, so 1.0 is recorded as "1" and 0.5 as "0.5".
    std::snprintf(text, sizeof text, "glPixelTransferf 0x%x %g", name, double(value));
    record(text);
    real(name, value);
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
    static auto real = next<void (*)(GLenum, GLenum, GLint)>("glTexParameteri");
    record("glTexParameteri " + hex(target) + " " + hex(name) + " " + hex(unsigned(value)));
    real(target, name, value);
}

GLboolean glIsTexture(GLuint name) {
    static auto real = next<GLboolean (*)(GLuint)>("glIsTexture");
    record("glIsTexture");
    const GLboolean result = real(name);
    // The real call is made either way; the switch changes only the answer.
    return forceNotTexture ? GL_FALSE : result;
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
    static auto real =
        next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            "glTexImage2D");
    // The target check leaves out proxy textures, which GLU may use to ask whether a size is
    // supported.
    if (insideBuild > 0 && target == GL_TEXTURE_2D)
        mipmapLevels.push_back(std::to_string(level) + " " + hex(unsigned(internalFormat)) + " " +
                               hex(format));
    record("glTexImage2D");
    real(target, level, internalFormat, width, height, border, format, type, pixels);
}

GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data) {
    static auto real =
        next<GLint (*)(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
            "gluBuild2DMipmaps");
    record("gluBuild2DMipmaps " + hex(target) + " " + hex(unsigned(internalFormat)) + " " +
           std::to_string(width) + " " + std::to_string(height) + " " + hex(format) + " " +
           hex(type));
    // This comes after record(), so a forced failure still shows in calls, while GL is left
    // untouched and mipmapLevels gains nothing.
    if (forcedBuildResult != 0)
        return forcedBuildResult;
    ++insideBuild;
    const GLint result = real(target, internalFormat, width, height, format, type, data);
    --insideBuild;
    return result;
}

} // extern "C"
