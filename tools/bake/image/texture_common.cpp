/*
 * Gives the texture generators a black square image and the means to set its pixels, scaling each
 * colour channel straight to a byte.
 */
#include "tools/bake/image/base_textures.h"

#include <algorithm>
#include <cmath>

RgbImage blankImage(int size) {
    RgbImage image;
    image.width = image.height = size;
    image.rgb.assign(static_cast<std::size_t>(size) * size * 3, 0);
    return image;
}

void putPixel(RgbImage& image, int x, int y, Vec3 color) {
    // x and y must lie inside the image, as nothing checks them. Pixels share no bytes, so threads
    // can write different rows at once.
    std::size_t k = (static_cast<std::size_t>(y) * image.width + x) * 3;
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    image.rgb[k] = byte(color.x);
    image.rgb[k + 1] = byte(color.y);
    image.rgb[k + 2] = byte(color.z);
}
