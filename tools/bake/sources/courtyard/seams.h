// Closing the seams between faces: corners of one polygon that lie on an edge of another
// (T-junctions) are made corners of that edge too, so the viewer's rasteriser leaves no crack.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/sources/courtyard/face.h"

#include <vector>

// Distance within which a corner counts as lying on an edge, in world units.
constexpr float seamTolerance = 0.01f;

// Faces are closed on the context's threads, each against the corners as they were before.
void closeSeams(std::vector<Face>& faces, const BakeContext& context = {});
