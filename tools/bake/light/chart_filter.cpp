/*
 * Smooths light with a 5 x 5 window in the atlas, weighted by distance and by how well the normals
 * agree. Work goes over samples in blocks, and sampleOf leads from a neighbouring lumel back to
 * its sample. Each output entry is written by one block and computed from inputs that do not
 * change, so the blocks need no locks.
 */
#include "tools/bake/light/chart_filter.h"
#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <cmath>

void filterWithinCharts(const std::vector<Vec3>& values, std::vector<Vec3>& out,
                        const LumelSamples& samples, const std::vector<int>& chartOfSample,
                        const std::vector<Vec3>& normals, int width, int height, int threads) {
    constexpr int radius = 2;
    // Gaussian weights over the window, sigma about one lumel.
    float kernel[radius + 1];
    // Weights come to about 1, 0.66 and 0.19 for distances 0, 1 and 2; they need not sum to 1, as
    // the total is divided out below.
    for (int d = 0; d <= radius; ++d)
        kernel[d] = std::exp(-0.5f * d * d / 1.2f);
    out.resize(values.size());
    const std::size_t count = samples.samples.size();
    constexpr std::size_t block = 1024;
    // Rounded up so the last, shorter block is not lost: 2500 samples make 3 blocks, the third
    // covering 2048 to 2499.
    parallelFor((count + block - 1) / block, threads, [&](std::size_t b) {
        for (std::size_t i = b * block; i < std::min(count, (b + 1) * block); ++i) {
            const int lumel = samples.samples[i].lumel;
            const int x = lumel % width, y = lumel / width;
            Vec3 sum{};
            float weight = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    int j = samples.sampleOf[static_cast<std::size_t>(ny) * width + nx];
                    // A negative j marks a lumel without a sample, and has to be ruled out before
                    // it indexes chartOfSample.
                    if (j < 0 || chartOfSample[j] != chartOfSample[i])
                        continue;
                    // For unit normals 60 degrees apart the factor is 0.5, squared to 0.25; at 90
                    // degrees or more the neighbour adds nothing.
                    float facing = std::max(0.0f, dot(normals[i], normals[j]));
                    float w = kernel[std::abs(dx)] * kernel[std::abs(dy)] * facing * facing;
                    sum = sum + values[j] * w;
                    weight += w;
                }
            // With no weight at all, as from a zero normal, the sample keeps its value instead of
            // being divided by zero.
            out[i] = weight > 0 ? sum * (1 / weight) : values[i];
        }
    });
}
