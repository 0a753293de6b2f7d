// Draws every batch in one pass: base texture on unit 0, lightmap modulating on unit 1.
#pragma once

#include "scene/types.h"

void drawScene(const Geometry& geometry, const TextureTable& textures,
               const TextureTable& lightmaps);
