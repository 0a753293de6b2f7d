// Finding the finest lumel size at which a lightmap's charts fit the atlas.
#pragma once

#include <functional>

// The first step, from 0, of a row of ever coarser lumel sizes at which `fits` holds: the step
// doubled until one fits, then the gap to the last that did not halved. A size coarser than one
// that fits must fit too. The last call of `fits` that held was for the step returned, so the
// caller may keep what that call made. -1 when no step up to `most` fits.
long firstFittingStep(const std::function<bool(long step)>& fits, long most);
