// Decoding a model's texture images: a header claiming too many pixels is said to be too large
// before anything is decoded.
#include "tools/bake/image/image_decode.h"

#include "test_models.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Overwrites size bytes in place, from the last back to the first, so the bytes must exist
// already. 16385 in four bytes becomes 0, 0, 0x40, 1.
void putBigEndian(Bytes& bytes, std::size_t at, unsigned value, int size) {
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[at + i] = static_cast<std::uint8_t>(value);
}

// Takes a real 2 x 2 PNG and changes just the width and height in its IHDR chunk. The pixel data
// stays that of 2 x 2 pixels, so larger sizes are mere claims, while pngOf(2, 2) leaves the file
// as written.
Bytes pngOf(int width, int height) {
    ScratchFolder dir;
    writePng(dir.file("p.png"), 2, 2, 10, 20, 30);
    const std::string text = readText(dir.file("p.png"));
    Bytes png(text.begin(), text.end());
    putBigEndian(png, 16, width, 4);
    putBigEndian(png, 20, height, 4);
    return png;
}

// Start of image, a JFIF segment and a baseline frame header of three components.
Bytes jpegOf(int width, int height) {
    Bytes jpeg = {0xff, 0xd8, 0xff, 0xe0, 0, 16,   'J', 'F',  'I',  'F', 0,  1,    1,
                  0,    0,    1,    0,    1, 0,    0,   0xff, 0xc0, 0,   17, 8,    0,
                  0,    0,    0,    3,    1, 0x22, 0,   2,    0x11, 1,   3,  0x11, 1};
    // The frame header starts at byte 20 and holds the height before the width, two bytes each, so
    // 65535 is the largest size it can claim.
    putBigEndian(jpeg, 25, height, 2);
    putBigEndian(jpeg, 27, width, 2);
    return jpeg;
}

Bytes bmpOf(int width, int height) {
    // A 14-byte file header and a 40-byte info header, 54 in all, then 12 bytes of pixels. Fields
    // not set below stay 0.
    Bytes bmp(54 + 12, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
        bmp[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    }
    bmp[26] = 1;
    bmp[28] = 24;
    return bmp;
}

TEST(ImageDecode, AHeaderClaimingTooManyPixelsIsSaidToBeTooLarge) {
    // Built from the constant so that the text follows it. The sizes in the table are fixed
    // numbers, though, and each needs a side above that bound.
    const std::string bound =
        " pixels, more than " + std::to_string(largestDecodedSide) + " on a side";
    struct Case {
        const char* format;
        Bytes bytes;
        std::string reason;
    } cases[] = {
        {"png", pngOf(65535, 65535), "image too large: 65535 x 65535" + bound},
        {"png", pngOf(16385, 2), "image too large: 16385 x 2" + bound},
        {"jpeg", jpegOf(65535, 65535), "image too large: 65535 x 65535" + bound},
        {"jpeg", jpegOf(100, 20000), "image too large: 100 x 20000" + bound},
        {"bmp", bmpOf(65535, 65535), "image too large: 65535 x 65535" + bound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + (" " + c.reason));
        RgbImage image;
        std::string reason;
        // The buffers hold far fewer pixels than claimed, so the exact reason checked next shows
        // that the size was judged from the header.
        EXPECT_FALSE(decodeImage(c.bytes.data(), c.bytes.size(), image, reason));
        EXPECT_EQ(reason, c.reason);
    }
    // A header of a size within the bound is decoded as before.
    const Bytes small = pngOf(2, 2);
    RgbImage image;
    std::string reason;
    ASSERT_TRUE(decodeImage(small.data(), small.size(), image, reason)) << reason;
    EXPECT_EQ(image.width, 2);
    // The blue byte of the first pixel, the 30 given to writePng: the pixels were decoded, not
    // just the header.
    EXPECT_EQ(image.rgb[2], 30);
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(decodeImage(garbage.data(), garbage.size(), image, reason));
    // Bytes of no known format must fail for another reason than size.
    EXPECT_EQ(reason.find("too large"), std::string::npos) << reason;
}

} // namespace
