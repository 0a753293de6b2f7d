// Base textures tile seamlessly and are not flat; the TGA encoding is the expected layout.
#include "tools/bake/image/base_textures.h"
#include "tools/bake/image/tga_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// Pixels lie row by row, three bytes each: in an image 64 wide, green at x = 2, y = 1 is byte (64
// + 2) * 3 + 1 = 199.
int channel(const RgbImage& image, int x, int y, int c) {
    return image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c];
}

// Mean absolute step between columns x and x + 1 (wrapping), over all rows and channels.
double columnStep(const RgbImage& image, int x) {
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(channel(image, x, y, c) - channel(image, (x + 1) % image.width, y, c));
    // An average over all samples, so it does not depend on the image's height: a step of 4 in red
    // alone gives 4/3.
    return sum / (image.height * 3);
}

// The same as columnStep between rows y and y + 1; the last row is compared with the first.
double rowStep(const RgbImage& image, int y) {
    double sum = 0;
    for (int x = 0; x < image.width; ++x)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(channel(image, x, y, c) - channel(image, x, (y + 1) % image.height, c));
    return sum / (image.width * 3);
}

// The step from the last row or column to the first is no larger than the largest step
// between neighbours inside the image: repeating it shows no seam.
bool tilesSeamlessly(const RgbImage& image) {
    double columns = 0, rows = 0;
    // Stops before the last column, whose step is the seam itself. Counted here, it would raise
    // the limit it is measured against and the check could not fail.
    for (int x = 0; x + 1 < image.width; ++x)
        columns = std::max(columns, columnStep(image, x));
    for (int y = 0; y + 1 < image.height; ++y)
        rows = std::max(rows, rowStep(image, y));
    // The added 1 leaves room for rounding where neighbours hardly differ. A flat image passes, so
    // detail needs a test of its own.
    return columnStep(image, image.width - 1) <= 1.15 * columns + 1 &&
           rowStep(image, image.height - 1) <= 1.15 * rows + 1;
}

} // namespace

// Red climbs by 4 a column from 0 to 252, so inside steps are 4/3 and the limit is about 2.5,
// while the seam's step is 252/3 = 84. All rows are equal, so the columns alone must fail it.
TEST(BaseTextures, SeamCheckCatchesAnImageThatDoesNotTile) {
    RgbImage ramp;
    ramp.width = ramp.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                ramp.rgb.push_back(static_cast<std::uint8_t>(c == 0 ? x * 4 : 128));
    EXPECT_FALSE(tilesSeamlessly(ramp));
}

TEST(BaseTextures, TileSeamlesslyAndShowDetail) {
    // The makers can also take a BakeContext, as the next test does; the lambdas pass the size
    // alone, so one function type fits all three.
    const std::pair<const char*, std::function<RgbImage(int)>> makers[] = {
        {"wall", [](int size) { return makeWallTexture(size); }},
        {"ground", [](int size) { return makeGroundTexture(size); }},
        {"roof", [](int size) { return makeRoofTexture(size); }}};
    for (const auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        RgbImage image = make(256);
        ASSERT_EQ(image.width, 256);
        ASSERT_EQ(image.height, 256);
        ASSERT_EQ(image.rgb.size(), 256u * 256 * 3);
        EXPECT_TRUE(tilesSeamlessly(image));
        // Not flat: a visible spread of brightness.
        double mean = 0, var = 0;
        for (std::size_t k = 0; k < image.rgb.size(); ++k)
            mean += image.rgb[k] / static_cast<double>(image.rgb.size());
        // Needs the finished mean, hence a second pass. The root of var is the standard deviation
        // in byte levels, over all three channels together.
        for (std::size_t k = 0; k < image.rgb.size(); ++k)
            var += (image.rgb[k] - mean) * (image.rgb[k] - mean) / image.rgb.size();
        EXPECT_GT(std::sqrt(var), 15);
        EXPECT_GT(mean, 60);
        EXPECT_LT(mean, 220);
    }
}

// Compares whole images made with contexts of 1 and 7. As 64 is no multiple of 7, the rows cannot
// be shared out evenly.
TEST(BaseTextures, SameBytesWhateverTheThreadCount) {
    EXPECT_EQ(makeRoofTexture(64, BakeContext(1)).rgb, makeRoofTexture(64, BakeContext(7)).rgb);
    EXPECT_EQ(makeWallTexture(64, BakeContext(1)).rgb, makeWallTexture(64, BakeContext(7)).rgb);
    EXPECT_EQ(makeGroundTexture(64, BakeContext(1)).rgb, makeGroundTexture(64, BakeContext(7)).rgb);
}

TEST(Tga, HeaderAndBottomRowFirstBgrPixels) {
    RgbImage image;
    image.width = 3;
    image.height = 2;
    // Row 0 (t = 0) red, green, blue; row 1 white, black, grey.
    image.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
    std::vector<std::uint8_t> bytes = encodeTga(image);
    ASSERT_EQ(bytes.size(), 18u + 18);
    // Type 2 is uncompressed true colour; width 3 and height 2 are 16-bit little-endian, then 24
    // bits a pixel. The final 0 says that the first row stored is the bottom one.
    const std::uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(bytes[i], header[i]) << "header byte " << i;
    // The rows keep their order and only the channels turn round: red 255, 0, 0 becomes 0, 0, 255.
    // Red and blue show the swap; the other colours read the same both ways.
    const std::uint8_t pixels[18] = {0,   0,   255, 0, 255, 0, 255, 0,   0,
                                     255, 255, 255, 0, 0,   0, 128, 128, 128};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(bytes[18 + i], pixels[i]) << "pixel byte " << i;
}
