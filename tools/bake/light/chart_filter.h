// Smoothing baked light within each chart of an imported model's lightmap, never across.
#pragma once

#include "tools/bake/light/mesh_samples.h"

#include <vector>

// Each sample's value becomes a weighted mean over the samples of its own chart within two
// lumels, nearer ones and ones facing the same way weighing more. Any thread count gives the
// same values.
// out, of the values' size, must be another vector.
void filterWithinCharts(const std::vector<Vec3>& values, std::vector<Vec3>& out,
                        const LumelSamples& samples, const std::vector<int>& chartOfSample,
                        const std::vector<Vec3>& normals, int width, int height, int threads);
