/*
 * Turns image files in memory into RGB pictures with the bottom row first, and resizes such
 * pictures. The helper powerOfTwoSide picks a side length that can be passed to resizeImage.
 */
#include "tools/bake/image_decode.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>
#include <limits>

// On failure `out` is left untouched and only `reason` is set.
bool decodeImage(const std::uint8_t* data, std::size_t size, RgbImage& out, std::string& reason) {
    // stb_image takes the length as an int, so a larger size must be refused before the cast.
    if (!data || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        reason = "empty or too large a file";
        return false;
    }
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    // Reads just the image's header, so that oversized pictures are turned away before memory is
    // spent on their pixels.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        reason = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
        return false;
    }
    if (width < 1 || height < 1 || width > largestDecodedSide || height > largestDecodedSide) {
        reason = std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
                 std::to_string(largestDecodedSide) + " on a side";
        return false;
    }
    // The final 3 asks for RGB whatever the file stores; `channels` still reports the file's own
    // count.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 3);
    if (!pixels) {
        reason = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // The picture's top row comes first in the file; t = 0 is its bottom row.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.rgb.data() + row * y, pixels + row * (height - 1 - y), row);
    stbi_image_free(pixels);
    return true;
}

RgbImage resizeImage(const RgbImage& image, int width, int height) {
    RgbImage out;
    out.width = width;
    out.height = height;
    out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    // The zeros after the sizes are strides and mean tightly packed rows.
    stbir_resize_uint8_srgb(image.rgb.data(), image.width, image.height, 0, out.rgb.data(), width,
                            height, 0, 3, STBIR_ALPHA_CHANNEL_NONE, 0);
    return out;
}

// The largest power not above `side` is found first, then perhaps doubled: 90 stays at 64 since
// 8100 is below 2 * 64 * 64 = 8192, while 91 gives 8281 and goes to 128.
int powerOfTwoSide(int side, int largest) {
    int p = 1;
    while (p * 2 <= side && p * 2 <= largest)
        p *= 2;
    // Past p by more than the square root of two: the next power is nearer.
    if (p * 2 <= largest && static_cast<double>(side) * side > 2.0 * p * p)
        p *= 2;
    return p;
}
