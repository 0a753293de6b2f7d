// Reads the six geometry files and groups vertices into draw batches.
#pragma once

#include "scene/types.h"

#include <string>

void loadGeometry(Geometry& geometry, const std::string& folder);
