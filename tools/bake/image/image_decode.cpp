/*
 * Turns the bytes of an image file into an RgbImage, and resizes such images. decodeImage asks
 * stb_image for the size first and decodes only when both sides are within largestDecodedSide, so
 * a small file that claims a huge picture costs no pixel memory. Where stb_image gives no size,
 * claimedSize reads the header itself, only to find a better reason for the refusal. A refused
 * image leaves `out` untouched.
 */
#include "tools/bake/image/image_decode.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Most significant byte first: 0x02 0x80 gives 640. The result has room for four bytes.
unsigned bigEndian(const std::uint8_t* p, int bytes) {
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// The size a PNG or JPEG header claims, read here because stb_image refuses to tell the size of
// one too large for it to decode. False for other data.
bool claimedSize(const std::uint8_t* data, std::size_t size, unsigned& width, unsigned& height) {
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 8-byte signature is followed by the first chunk's length, its type at 12, and the width
    // and height at 16 and 20, so 24 bytes are enough.
    if (size >= 24 && std::memcmp(data, png, sizeof png) == 0 &&
        std::memcmp(data + 12, "IHDR", 4) == 0) {
        width = bigEndian(data + 16, 4);
        height = bigEndian(data + 20, 4);
        return true;
    }
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return false;
    // JPEG: segments up to the frame header (SOF0 to SOF15 but DHT, JPG and DAC).
    for (std::size_t p = 2; p + 4 <= size;) {
        if (data[p] != 0xff)
            return false;
        const std::uint8_t marker = data[p + 1];
        // Fill bytes of 0xff may stand before a marker: step by one until p is at the last of
        // them.
        if (marker == 0xff) {
            ++p;
            continue;
        }
        const std::size_t length = bigEndian(data + p + 2, 2);
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
            marker != 0xcc) {
            if (p + 9 > size)
                return false;
            // Marker and length take four bytes and the sample precision one, which puts the
            // height at p + 5 and the width behind it.
            height = bigEndian(data + p + 5, 2);
            width = bigEndian(data + p + 7, 2);
            return true;
        }
        // The length counts its own two bytes, so a smaller one cannot be a real segment.
        if (length < 2)
            return false;
        // The marker's two bytes are not in the length: a segment at 2 with length 16 is followed
        // by one at 20.
        p += 2 + length;
    }
    return false;
}

std::string tooLarge(unsigned width, unsigned height) {
    return "image too large: " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than " + std::to_string(largestDecodedSide) + " on a side";
}

} // namespace

bool decodeImage(const std::uint8_t* data, std::size_t size, RgbImage& out, std::string& reason) {
    // stb_image takes the length as an int, so a larger size has to be turned away before the
    // cast.
    if (!data || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        reason = "empty or too large a file";
        return false;
    }
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        unsigned claimedWidth = 0, claimedHeight = 0;
        if (claimedSize(data, size, claimedWidth, claimedHeight) &&
            std::max(claimedWidth, claimedHeight) > unsigned(largestDecodedSide))
            reason = tooLarge(claimedWidth, claimedHeight);
        else
            reason = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
        return false;
    }
    if (width > largestDecodedSide || height > largestDecodedSide) {
        reason = tooLarge(width, height);
        return false;
    }
    if (width < 1 || height < 1) {
        reason = "no pixels";
        return false;
    }
    // The final 3 asks for RGB whatever the file holds; `channels` receives the file's own count
    // and plays no part in the copy.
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
    // The zero strides stand for tightly packed rows, which is how RgbImage keeps them.
    stbir_resize_uint8_srgb(image.rgb.data(), image.width, image.height, 0, out.rgb.data(), width,
                            height, 0, 3, STBIR_ALPHA_CHANNEL_NONE, 0);
    return out;
}

// Climbs to the last power of two within both bounds, then perhaps takes one step more. For 100, p
// stops at 64, and 100 * 100 = 10000 is above 2 * 64 * 64 = 8192, so the result is 128; 90 gives
// 8100 and stays at 64.
int powerOfTwoSide(int side, int largest) {
    int p = 1;
    while (p * 2 <= side && p * 2 <= largest)
        p *= 2;
    // Past p by more than the square root of two: the next power is nearer.
    if (p * 2 <= largest && static_cast<double>(side) * side > 2.0 * p * p)
        p *= 2;
    return p;
}
