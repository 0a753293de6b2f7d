// The entry-point wrappers of the extension module and the state they share: the entry table
// object and the address of glClientActiveTexture.
#include "glext/cls_glext_arb.h"
#include "glext/spare_wrappers.h"
#include "glext/thunk_calls.h"
#include "glext/unit_switch.h"
#include "platform/winapi.h"

namespace {

ClsGLext_ARB* glExt = nullptr;
std::int32_t pfnClientActiveTexture = 0;

// The one entry table object, created and bound on first use.
ClsGLext_ARB& table() {
    if (!glExt)
        glExt = new ClsGLext_ARB();
    return *glExt;
}

// Pointer arguments travel as 32-bit addresses.
template <class T> T* pointerTo(std::int32_t address) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

} // namespace

ClsGLext_ARB* glExtInstance() {
    return glExt;
}

// What the running viewer calls: start-up's look-up and the renderer's unit switches.

void initClientActiveTexture() {
    pfnClientActiveTexture = procWord(wglGetProcAddress("glClientActiveTexture"));
}

void extActiveTexture(std::int32_t texture) {
    table().glActiveTextureARB(texture);
}

// Through a call thunk, not the entry table; an address of 0 calls nothing. The one-element
// list lives on the stack for the call.
void extClientActiveTexture(std::int32_t texture) {
    const std::int32_t arguments[1] = {texture};
    callByAddress(pfnClientActiveTexture, arguments);
}

// The module's further wrappers, which nothing in the viewer calls.

void extLoadTransposeMatrixf(std::int32_t matrix) {
    table().glLoadTransposeMatrixfARB(pointerTo<const GLfloat>(matrix));
}

void extCompressedTexImage2D(std::int32_t target, std::int32_t level, std::int32_t internalFormat,
                             std::int32_t width, std::int32_t height, std::int32_t border,
                             std::int32_t imageSize, std::int32_t data) {
    table().glCompressedTexImage2DARB(target, level, internalFormat, width, height, border,
                                      imageSize, pointerTo<const void>(data));
}

void extBindBuffer(std::int32_t target, std::int32_t buffer) {
    table().glBindBufferARB(target, buffer);
}

void extDeleteBuffers(std::int32_t n, std::int32_t buffers) {
    table().glDeleteBuffersARB(n, pointerTo<const GLuint>(buffers));
}

void extGenBuffers(std::int32_t n, std::int32_t buffers) {
    table().glGenBuffersARB(n, pointerTo<GLuint>(buffers));
}

void extBufferData(std::int32_t target, std::int32_t size, std::int32_t data, std::int32_t usage) {
    table().glBufferDataARB(target, size, pointerTo<const void>(data), usage);
}
