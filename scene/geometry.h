// Reads the six geometry files and groups vertices into draw batches.
#pragma once

#include "scene/types.h"

#include <string>

// What reading the files found: a scene (of no vertices when Vertices.sng is missing or empty),
// or a Vertices.sng of more than maxVertexCount vertices, or whose buffers cannot be had, which
// leaves the scene empty.
enum class GeometryRead { read, tooLarge };

GeometryRead loadGeometry(Geometry& geometry, const std::string& folder);
