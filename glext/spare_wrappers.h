// The further wrappers of the extension module, over entries of the table: buffer objects, the
// transpose matrix, compressed textures. Part of the module's interface; nothing in the viewer
// calls them. Pointer arguments travel as 32-bit addresses.
#pragma once

#include <cstdint>

void extLoadTransposeMatrixf(std::int32_t matrix);
void extCompressedTexImage2D(std::int32_t target, std::int32_t level, std::int32_t internalFormat,
                             std::int32_t width, std::int32_t height, std::int32_t border,
                             std::int32_t imageSize, std::int32_t data);
void extBindBuffer(std::int32_t target, std::int32_t buffer);
void extDeleteBuffers(std::int32_t n, std::int32_t buffers);
void extGenBuffers(std::int32_t n, std::int32_t buffers);
void extBufferData(std::int32_t target, std::int32_t size, std::int32_t data, std::int32_t usage);
