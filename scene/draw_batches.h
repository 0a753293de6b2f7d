// Per-vertex colours and the draw batches, built in one pass over the vertices.
#pragma once

#include "scene/types.h"

// Expects the buffers as allocateGeometry left them, with textureIds and texture2Ids read.
// Sets every colour to white and groups each maximal run of equal base indices into a batch;
// the table grows when the scene has more runs than its room.
void buildColorsAndBatches(Geometry& geometry);
