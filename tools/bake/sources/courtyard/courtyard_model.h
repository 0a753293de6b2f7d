// The standard scene as a model to bake: the place's faces as triangles with the face's normal
// and its base texture's coordinates, a material per base texture, the place's lamps, and a
// chart of its own for each face.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/model/model.h"
#include "tools/bake/sources/courtyard/place.h"
#include "tools/bake/sources/courtyard/triangles.h"

#include <vector>

// triangles: triangulate(place.faces), in the same order.
Model courtyardModel(const Place& place, const std::vector<Triangle>& triangles,
                     const BakeContext& context = {});
