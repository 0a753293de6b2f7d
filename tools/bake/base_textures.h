// The three procedural base textures; each tiles seamlessly under repeat wrapping.
#pragma once

#include "tools/bake/image.h"
#include "tools/bake/vec3.h"

constexpr int baseTextureSize = 512;

RgbImage makeWallTexture(int size = baseTextureSize);   // stone blocks in mortar
RgbImage makeGroundTexture(int size = baseTextureSize); // irregular flagstones with earthy joints
RgbImage makeRoofTexture(int size = baseTextureSize);   // overlapping rounded clay tiles

// Helpers shared by the three generators.
RgbImage blankImage(int size);
void putPixel(RgbImage& image, int x, int y, Vec3 color); // linear 0..1, clamped
