// Draws every batch in one pass: base texture on unit 0, lightmap modulating on unit 1, its
// product times lightmapScale (2 or 4, through the combine mode) for a lightmap stored divided.
#pragma once

#include "scene/types.h"

void drawScene(const Geometry& geometry, const TextureTable& textures,
               const TextureTable& lightmaps, int lightmapScale = 1);
