// The extension module: call thunks, the entry table object and the wrappers over them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

class ClsGLext_ARB;

// Calls the entry point with 32-bit arguments through a thunk written for the call. The
// arguments come as any contiguous list: a vector, an array, or a braced list of values.
std::int32_t callByName(const std::string& name, std::span<const std::int32_t> arguments);
std::int32_t callByAddress(std::int32_t address, std::span<const std::int32_t> arguments);
inline std::int32_t callByName(const std::string& name,
                               std::initializer_list<std::int32_t> arguments) {
    return callByName(name, std::span(arguments.begin(), arguments.size()));
}
inline std::int32_t callByAddress(std::int32_t address,
                                  std::initializer_list<std::int32_t> arguments) {
    return callByAddress(address, std::span(arguments.begin(), arguments.size()));
}

// Looks up glClientActiveTexture once; needs the current context.
void initClientActiveTexture();

void extActiveTexture(std::int32_t texture);
void extClientActiveTexture(std::int32_t texture);
void extLoadTransposeMatrixf(std::int32_t matrix);
void extCompressedTexImage2D(std::int32_t target, std::int32_t level, std::int32_t internalFormat,
                             std::int32_t width, std::int32_t height, std::int32_t border,
                             std::int32_t imageSize, std::int32_t data);
void extBindBuffer(std::int32_t target, std::int32_t buffer);
void extDeleteBuffers(std::int32_t n, std::int32_t buffers);
void extGenBuffers(std::int32_t n, std::int32_t buffers);
void extBufferData(std::int32_t target, std::int32_t size, std::int32_t data, std::int32_t usage);

// The entry table object, created on the first table wrapper call; null before.
ClsGLext_ARB* glExtInstance();

std::string getExtensionList();
bool isExtensionSupported(const std::string& name);
bool initMultisample(std::int32_t unused1, std::int32_t unused2, std::int32_t hdc,
                     std::int32_t unused4);
extern bool arbMultisampleSupported;
extern std::int32_t arbMultisampleFormat;
