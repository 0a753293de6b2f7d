// The textures' memory budget over the TGA rules: what fits is read and charged, what does not
// is refused from its header alone.
#include "scene/texture_budget.h"
#include "scene/tga_image.h"
#include "tests/scene/tga_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Kind = TgaReadResult::Kind;

TEST(TextureBudget, ImagesAreChargedUntilOneNoLongerFits) {
    TextureBudget budget{30};
    const Bytes image = tgaBytes({.pixels = countingBytes(12)}); // 2 x 2 x 3
    EXPECT_EQ(decodeTga(image, &budget).kind, Kind::image);
    EXPECT_EQ(decodeTga(image, &budget).kind, Kind::image);
    EXPECT_EQ(budget.bytesLeft, 6);
    const TgaReadResult refused = decodeTga(image, &budget);
    EXPECT_EQ(refused.kind, Kind::failure);
    EXPECT_FALSE(refused.image);
    EXPECT_EQ(refused.failure, "its 1 MB of pixels (2 x 2 x 3) do not fit in the textures' "
                               "memory budget of 1 MB (0 MB left); it is not loaded");
    EXPECT_EQ(budget.bytesLeft, 6);
    // A smaller one still fits, and an image of a type not taken costs nothing.
    EXPECT_EQ(decodeTga(tgaBytes({.width = 1, .height = 2}), &budget).kind, Kind::image);
    EXPECT_EQ(decodeTga(tgaBytes({.imageType = 10}), &budget).kind, Kind::typeNotTaken);
    EXPECT_EQ(budget.bytesLeft, 0);
}

// A 64 MB file named again and again costs 18 bytes of reading once the budget is spent.
TEST(TextureBudget, ARefusedImageIsReadNoFurtherThanItsHeader) {
    TextureBudget budget{baseTextureBudgetBytes, 0};
    const Bytes header = tgaBytes({.width = 4096, .height = 4096, .depth = 32});
    std::size_t asked = 0;
    const TgaReadResult read = readTga(
        [&](std::uint8_t* buffer, std::size_t size, std::string&) -> std::int64_t {
            const std::size_t count =
                std::min(size, header.size() - std::min(asked, header.size()));
            std::memcpy(buffer, header.data() + asked, count);
            asked += size;
            return std::int64_t(count);
        },
        &budget);
    EXPECT_EQ(read.kind, Kind::failure);
    EXPECT_EQ(read.failure, "its 64 MB of pixels (4096 x 4096 x 4) do not fit in the textures' "
                            "memory budget of 256 MB (0 MB left); it is not loaded");
    EXPECT_EQ(asked, tgaHeaderSize);
}

// The largest lightmap the baker makes, at 32 bits, fits the lightmap's budget.
TEST(TextureBudget, TheLargestLightmapFitsItsBudget) {
    const Bytes header = tgaBytes({.width = 8192, .height = 8192, .depth = 32});
    const TgaLayoutResult layout = layoutTga(parseTgaHeader(header));
    ASSERT_TRUE(layout.layout);
    EXPECT_LE(layout.layout->byteCount, lightmapBudgetBytes);
}

} // namespace
