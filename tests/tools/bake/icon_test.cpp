// The icon's file formats: the window's icon words, the PNG of stored deflate blocks and the
// Windows icon file.
#include "tools/bake/sources/courtyard/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Red is the column, green the row and blue their exclusive or, so swapped channels, flipped rows
// or shifted columns show up as wrong bytes. Coordinates up to 255 fit their byte, which covers
// the largest picture used here, 256 x 256.
RgbImage gradient(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.rgb.insert(image.rgb.end(),
                             {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)});
    return image;
}

// Reads a PNG number, highest byte first. The bytes are widened to unsigned before the shift,
// since a byte of 128 or more moved up 24 bits would not fit an int. The caller must see to it
// that four bytes are there.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The opposite byte order, as the icon file's directory and DIB headers use it.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// Reads the icon file back as Windows does: the directory, then each entry's DIB where the
// directory says it is. 33 pixels across make mask rows of two words.
TEST(BakeIcon, icoHoldsOneOpaqueDibPerPictureWhereTheDirectorySays) {
    const std::vector<RgbImage> images = {gradient(16, 16), gradient(33, 2), gradient(48, 48)};
    const std::vector<std::uint8_t> ico = encodeIco(images);
    // The header takes 6 bytes and each of the three directory entries 16, so 54 in all. This is
    // an ASSERT because the reads below would otherwise run past the end.
    ASSERT_GE(ico.size(), 6u + 3 * 16);
    EXPECT_EQ(le16(ico, 0), 0);
    EXPECT_EQ(le16(ico, 2), 1); // an icon
    ASSERT_EQ(le16(ico, 4), 3);
    // The pictures must follow the directory in order and without gaps. The first starts at 54;
    // its 16 x 16 pixels take 40 + 1024 + 64 = 1128 bytes, so the second starts at 1182.
    std::size_t expectedOffset = 6 + 3 * 16;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const RgbImage& image = images[i];
        const std::size_t w = image.width, h = image.height, entry = 6 + 16 * i;
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        EXPECT_EQ(ico[entry], w);
        EXPECT_EQ(ico[entry + 1], h);
        EXPECT_EQ(ico[entry + 2], 0); // no palette
        EXPECT_EQ(le16(ico, entry + 4), 1);
        EXPECT_EQ(le16(ico, entry + 6), 32);
        // The mask has one bit per pixel, and its rows are padded to whole 32-bit words: 16 pixels
        // take 4 bytes, 33 take 8.
        const std::size_t maskRow = (w + 31) / 32 * 4;
        const std::size_t size = le32(ico, entry + 8), at = le32(ico, entry + 12);
        ASSERT_EQ(at, expectedOffset);
        ASSERT_EQ(size, 40 + w * h * 4 + maskRow * h);
        // Keeps the header and pixel reads below inside the file.
        ASSERT_LE(at + size, ico.size());
        expectedOffset += size;

        EXPECT_EQ(le32(ico, at), 40u);
        EXPECT_EQ(le32(ico, at + 4), w);
        EXPECT_EQ(le32(ico, at + 8), 2 * h); // colour rows and mask rows
        EXPECT_EQ(le16(ico, at + 12), 1);
        EXPECT_EQ(le16(ico, at + 14), 32);
        EXPECT_EQ(le32(ico, at + 16), 0u); // BI_RGB
        const std::size_t pixels = at + 40;
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) {
                // Row 0 of the picture is stored last: in the 16 x 16 picture it starts 15 * 16 *
                // 4 = 960 bytes into the pixels.
                const std::size_t dib = pixels + ((h - 1 - y) * w + x) * 4; // bottom row first
                const std::uint8_t* rgb = &image.rgb[(y * w + x) * 3];
                ASSERT_EQ(std::vector<std::uint8_t>(ico.begin() + dib, ico.begin() + dib + 4),
                          (std::vector<std::uint8_t>{rgb[2], rgb[1], rgb[0], 0xff}))
                    << "pixel " << x << ", " << y;
            }
        // The mask follows the colour rows. All its bits must be 0, as a set bit would mark a
        // pixel as transparent.
        const auto mask = ico.begin() + static_cast<std::ptrdiff_t>(pixels + w * h * 4);
        EXPECT_TRUE(std::all_of(mask, mask + static_cast<std::ptrdiff_t>(maskRow * h),
                                [](std::uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(expectedOffset, ico.size()) << "nothing after the last picture";
}

// The 256-pixel picture is a PNG entry, its size bytes 0, after the DIB entries.
TEST(BakeIcon, icoHoldsTheLargePictureAsPng) {
    const std::vector<RgbImage> images = {gradient(16, 16), gradient(256, 256)};
    const std::vector<std::uint8_t> ico = encodeIco(images);
    ASSERT_EQ(le16(ico, 4), 2);
    const std::size_t entry = 6 + 16;
    // A single byte cannot hold 256, so the format writes 0 for it.
    EXPECT_EQ(ico[entry], 0);
    EXPECT_EQ(ico[entry + 1], 0);
    const std::size_t size = le32(ico, entry + 8), at = le32(ico, entry + 12);
    // The PNG must start right where the first picture ends, and the next check has it reach the
    // end of the file.
    ASSERT_EQ(at, le32(ico, 6 + 12) + le32(ico, 6 + 8));
    ASSERT_EQ(at + size, ico.size());
    const std::vector<std::uint8_t> png(ico.begin() + static_cast<std::ptrdiff_t>(at), ico.end());
    // Compares with the encoder's own output; what that output holds is checked in the PNG test
    // below.
    EXPECT_EQ(png, encodePng(images[1]));
}

TEST(BakeIcon, windowIconWordsAreSizeThenOpaqueArgbTopRowFirst) {
    RgbImage two = {2, 1, {0x11, 0x22, 0x33, 0xaa, 0xbb, 0xcc}};
    RgbImage one = {1, 1, {1, 2, 3}};
    // Width and height are 32-bit words, lowest byte first. A pixel 0x11, 0x22, 0x33 becomes the
    // word 0xff112233, whose bytes in memory run 0x33, 0x22, 0x11, 0xff.
    const std::vector<std::uint8_t> expected = {
        2, 0, 0, 0, 1, 0, 0, 0, 0x33, 0x22, 0x11, 0xff, 0xcc, 0xbb, 0xaa, 0xff, // 2 x 1
        1, 0, 0, 0, 1, 0, 0, 0, 3,    2,    1,    0xff,                         // 1 x 1
    };
    EXPECT_EQ(encodeWindowIcon({two, one}), expected);
}

// Reads the PNG back: chunk order, IHDR, and the stored blocks' rows, which here span two
// blocks (more than 65535 bytes).
TEST(BakeIcon, pngHoldsTheRowsInStoredBlocks) {
    // A row is a filter byte and 600 colour bytes, so 120 rows make 72120 bytes. A stored block
    // holds at most 65535, which leaves 6585 for the second.
    const RgbImage image = gradient(200, 120);
    const std::vector<std::uint8_t> png = encodePng(image);
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8), signature);
    // A chunk is its length, its type, the data and a checksum. After the 8 signature bytes the
    // length is at 8, the type at 12 and the data at 16.
    ASSERT_EQ(be32(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(be32(png, 16), 200u);
    EXPECT_EQ(be32(png, 20), 120u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 2); // RGB

    // Skips the signature and the whole IHDR chunk: 12 bytes of length, type and checksum around
    // 13 bytes of data.
    const std::size_t idat = 8 + 12 + 13;
    ASSERT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    std::size_t at = idat + 8 + 2; // past the zlib header
    std::vector<std::uint8_t> raw;
    int blocks = 0;
    for (bool last = false; !last; ++blocks) {
        // The lowest bit marks the final block. The block count still goes up after it, so it
        // counts the final block too.
        last = png[at] & 1;
        EXPECT_EQ(png[at] >> 1, 0) << "stored block";
        const std::size_t n = png[at + 1] | png[at + 2] << 8;
        // The length is followed by its complement, which guards against reading from a wrong
        // position.
        EXPECT_EQ(n ^ 0xffff, std::size_t(png[at + 3] | png[at + 4] << 8));
        raw.insert(raw.end(), png.begin() + at + 5, png.begin() + at + 5 + n);
        at += 5 + n;
    }
    EXPECT_EQ(blocks, 2);
    ASSERT_EQ(raw.size(), 120u * (1 + 200 * 3));
    for (int y = 0; y < 120; ++y) {
        EXPECT_EQ(raw[y * 601], 0) << "filter None";
        EXPECT_TRUE(std::equal(image.rgb.begin() + y * 600, image.rgb.begin() + (y + 1) * 600,
                               raw.begin() + y * 601 + 1))
            << "row " << y;
    }
    // IEND has no data, so its type is followed only by the 4 checksum bytes that end the file.
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

} // namespace
