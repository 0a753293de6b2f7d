/*
 * Puts definitions of GL and GLU functions in front of the libraries' own, so that calls are
 * written down as text on their way through. Each definition finds the real function with next()
 * on its first use, hands its text to record() and then forwards the call, unless a build failure
 * is injected. While the real gluBuild2DMipmaps runs, insideBuild steers GLU's own GL calls away
 * from the main list, and its 2D image uploads go to mipmapLevels instead. All of this is plain
 * global state without a lock, so it suits calls from one thread.
 */
#include "tests/support/gl_calls.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <dlfcn.h>

namespace glcalls {

std::vector<std::string> calls;
std::vector<std::string> mipmapLevels;
int forcedBuildResult = 0;
bool forceNotTexture = false;

namespace {

// Off until the first start(), so calls made while a context is being set up are forwarded without
// being noted.
bool recording = false;
Units noteUnits = Units::unnoted;
// Above zero while the real gluBuild2DMipmaps is running.
int insideBuild = 0;

} // namespace

// Clears the injected failures along with the lists, so a test must set forcedBuildResult or
// forceNotTexture after this call, not before.
void start(Units units) {
    calls.clear();
    mipmapLevels.clear();
    forcedBuildResult = 0;
    forceNotTexture = false;
    noteUnits = units;
    recording = true;
}

// What was noted stays readable, and injected failures stay in force until the next start().
void stop() {
    recording = false;
}

namespace {

// The library's own definition: the next one after this executable's, or GLU's when nothing
// else made the linker keep GLU loaded.
template <typename F> F next(const char* name) {
    // RTLD_NEXT skips this executable's definition. A plain lookup by name could find the wrapper
    // itself, which would then call itself without end.
    if (void* found = dlsym(RTLD_NEXT, name))
        return reinterpret_cast<F>(found);
    // The handle is kept and not closed, so the function pointers taken from it stay valid for the
    // life of the program.
    static void* glu = dlopen("libGLU.so.1", RTLD_NOW | RTLD_GLOBAL);
    return reinterpret_cast<F>(glu ? dlsym(glu, name) : nullptr);
}

// Lower case without leading zeros, the form the expected texts use: 3553 becomes "0xde1". The
// longest result, "0x" and eight digits, fits the 16 characters.
std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

std::string address(const void* pointer) {
    char text[24];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// " @ unit 0/0": the server-side and the client-side active unit, counted from GL_TEXTURE0.
std::string units() {
    // glGetIntegerv has no definition here, so asking for the units adds nothing to the list. With
    // GL_TEXTURE1 active on the server side and GL_TEXTURE0 on the client side the text is " @
    // unit 1/0".
    GLint active = 0, client = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client);
    return " @ unit " + std::to_string(active - GL_TEXTURE0) + "/" +
           std::to_string(client - GL_TEXTURE0);
}

// The definitions call this before they forward, so the noted units are those in force when the
// call was made, even if the call goes on to change state.
void record(std::string text) {
    if (!recording || insideBuild > 0)
        return;
    if (noteUnits == Units::noted)
        text += units();
    calls.push_back(std::move(text));
}

} // namespace
} // namespace glcalls

using namespace glcalls;

extern "C" {

void glClear(GLbitfield mask) {
    // The static pointer is looked up once, on the first call. The definitions below follow the
    // same pattern.
    static auto real = next<void (*)(GLbitfield)>("glClear");
    record("glClear " + hex(mask));
    real(mask);
}

void glLoadIdentity() {
    static auto real = next<void (*)()>("glLoadIdentity");
    record("glLoadIdentity");
    real();
}

void glEnable(GLenum cap) {
    static auto real = next<void (*)(GLenum)>("glEnable");
    record("glEnable " + hex(cap));
    real(cap);
}

void glDisable(GLenum cap) {
    static auto real = next<void (*)(GLenum)>("glDisable");
    record("glDisable " + hex(cap));
    real(cap);
}

void glGenTextures(GLsizei n, GLuint* names) {
    static auto real = next<void (*)(GLsizei, GLuint*)>("glGenTextures");
    // Only the count is noted, since the names don't exist until the real call has filled them in.
    record("glGenTextures " + std::to_string(n));
    real(n, names);
}

void glBindTexture(GLenum target, GLuint name) {
    static auto real = next<void (*)(GLenum, GLuint)>("glBindTexture");
    record("glBindTexture " + hex(target) + " " + std::to_string(name));
    real(target, name);
}

GLboolean glIsTexture(GLuint name) {
    static auto real = next<GLboolean (*)(GLuint)>("glIsTexture");
    record("glIsTexture");
    const GLboolean result = real(name);
    // The real function is asked even when its answer is overridden, so the injection changes
    // nothing but the result.
    return forceNotTexture ? GL_FALSE : result;
}

void glPixelTransferf(GLenum name, GLfloat value) {
    static auto real = next<void (*)(GLenum, GLfloat)>("glPixelTransferf");
    char text[64];
    // %g drops needless digits, so 1.0f is written as "1" and 0.5f as "0.5".
    std::snprintf(text, sizeof text, "glPixelTransferf 0x%x %g", name, double(value));
    record(text);
    real(name, value);
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
    static auto real = next<void (*)(GLenum, GLenum, GLint)>("glTexParameteri");
    // The value is noted in hex because it is mostly a GL constant here: GL_REPEAT appears as
    // 0x2901.
    record("glTexParameteri " + hex(target) + " " + hex(name) + " " + hex(unsigned(value)));
    real(target, name, value);
}

void glTexEnvi(GLenum target, GLenum name, GLint value) {
    static auto real = next<void (*)(GLenum, GLenum, GLint)>("glTexEnvi");
    record("glTexEnvi " + hex(target) + " " + hex(name) + " " + hex(unsigned(value)));
    real(target, name, value);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
    static auto real =
        next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            "glTexImage2D");
    // GLU may also ask through a proxy target whether a size would fit. Testing for GL_TEXTURE_2D
    // leaves those questions out, so there is one entry for each level uploaded, such as "0 0x84ed
    // 0x80e0".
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
    // The call has been noted by now, so an injected failure still shows in calls, while
    // mipmapLevels gains nothing.
    if (forcedBuildResult != 0)
        return forcedBuildResult;
    // Raised only after the build itself is recorded, since record() drops whatever arrives while
    // the count is above zero.
    ++insideBuild;
    const GLint result = real(target, internalFormat, width, height, format, type, data);
    --insideBuild;
    return result;
}

void glEnableClientState(GLenum array) {
    static auto real = next<void (*)(GLenum)>("glEnableClientState");
    record("glEnableClientState " + hex(array));
    real(array);
}

void glDisableClientState(GLenum array) {
    static auto real = next<void (*)(GLenum)>("glDisableClientState");
    record("glDisableClientState " + hex(array));
    real(array);
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    static auto real = next<void (*)(GLint, GLenum, GLsizei, const void*)>("glVertexPointer");
    // The array is noted by its address, not its contents, so a test can compare it with the
    // pointer it expects.
    record("glVertexPointer " + std::to_string(size) + " " + hex(type) + " " +
           std::to_string(stride) + " " + address(pointer));
    real(size, type, stride, pointer);
}

void glNormalPointer(GLenum type, GLsizei stride, const void* pointer) {
    static auto real = next<void (*)(GLenum, GLsizei, const void*)>("glNormalPointer");
    record("glNormalPointer " + hex(type) + " " + std::to_string(stride) + " " + address(pointer));
    real(type, stride, pointer);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    static auto real = next<void (*)(GLint, GLenum, GLsizei, const void*)>("glColorPointer");
    record("glColorPointer " + std::to_string(size) + " " + hex(type) + " " +
           std::to_string(stride) + " " + address(pointer));
    real(size, type, stride, pointer);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    static auto real = next<void (*)(GLint, GLenum, GLsizei, const void*)>("glTexCoordPointer");
    record("glTexCoordPointer " + std::to_string(size) + " " + hex(type) + " " +
           std::to_string(stride) + " " + address(pointer));
    real(size, type, stride, pointer);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static auto real = next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    // Mode in hex, first and count in decimal: 36 vertices drawn as triangles from the start read
    // "glDrawArrays 0x4 0 36".
    record("glDrawArrays " + hex(mode) + " " + std::to_string(first) + " " + std::to_string(count));
    real(mode, first, count);
}

} // extern "C"
