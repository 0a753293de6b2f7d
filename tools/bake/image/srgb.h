// A texture's stored bytes and the linear light they stand for.
#pragma once

#include "tools/bake/core/vec3.h"
#include "tools/bake/image/image.h"

#include <cstdint>

float linearFromByte(std::uint8_t v);
std::uint8_t byteFromLinear(float v); // clamped to 0..1; not a number gives 0

// The mean linear colour of an image's pixels: a surface's albedo for bounced light.
Vec3 meanLinearColour(const RgbImage& image);
