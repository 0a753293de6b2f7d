/*
 * Converts between stored sRGB bytes and linear light, and averages images in linear light, since
 * a mean of the bytes themselves would come out too dark.
 */
#include "tools/bake/image/srgb.h"

#include <algorithm>
#include <array>
#include <cmath>

float linearFromByte(std::uint8_t v) {
    // Filled on the first call and only read afterwards; C++ lets one thread initialise it while
    // others wait.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float c = i / 255.0f;
            t[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table[v];
}

std::uint8_t byteFromLinear(float v) {
    // A NaN would pass through clamp, and lround has no defined result for it. Infinities become 0
    // as well.
    v = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    const float c = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(c * 255));
}

Vec3 meanLinearColour(const RgbImage& image) {
    double sum[3] = {0, 0, 0};
    for (std::size_t k = 0; k < image.rgb.size(); ++k)
        sum[k % 3] += linearFromByte(image.rgb[k]);
    // At least 1, so an empty image gives black instead of 0 / 0.
    const double pixels = std::max(1.0, static_cast<double>(image.rgb.size() / 3));
    return {float(sum[0] / pixels), float(sum[1] / pixels), float(sum[2] / pixels)};
}
