// The three procedural base textures; each tiles seamlessly under repeat wrapping.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/core/vec3.h"
#include "tools/bake/image/image.h"

constexpr int baseTextureSize = 512;

// Rows are made on the context's threads; the bytes do not depend on their number.
// Stone blocks in mortar:
RgbImage makeWallTexture(int size = baseTextureSize, const BakeContext& context = {});
// Irregular flagstones with earthy joints:
RgbImage makeGroundTexture(int size = baseTextureSize, const BakeContext& context = {});
// Overlapping rounded clay tiles:
RgbImage makeRoofTexture(int size = baseTextureSize, const BakeContext& context = {});

// Helpers shared by the three generators.
RgbImage blankImage(int size);
void putPixel(RgbImage& image, int x, int y, Vec3 color); // linear 0..1, clamped
