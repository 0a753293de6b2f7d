// The PNG writer on Windows: the file it writes and the names it will not take.
#include "platform/png_writer.h"
#include "platform/winapi.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Png, aWrittenPictureHasThePngSignatureAndSize) {
    TempFolder temp;
    // Red and green in the first row, blue and white in the second: three bytes a pixel with no
    // padding between rows.
    const std::uint8_t rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::string error;
    ASSERT_TRUE(writePng(temp.file("shot.png"), 2, 2, rgb, error)) << error;
    const Bytes png = readFile(temp.file("shot.png"));
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4).
    // The assertion is fatal because the slices below would otherwise reach past the end.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8),
              (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    // IHDR: width 2, height 2, 8 bits per channel.
    EXPECT_EQ(Bytes(png.begin() + 16, png.begin() + 25), (Bytes{0, 0, 0, 2, 0, 0, 0, 2, 8}));
}

TEST(Png, aNewPictureNeverTakesANameThatIsTaken) {
    TempFolder temp;
    const std::uint8_t rgb[3] = {1, 2, 3};
    std::string error;
    EXPECT_EQ(writeNewPng(temp.file("shot.png"), 1, 1, rgb, error), NewPng::written) << error;
    const Bytes first = readFile(temp.file("shot.png"));
    // Different pixels, so that an overwritten file could not pass for the first one.
    const std::uint8_t other[3] = {9, 9, 9};
    EXPECT_EQ(writeNewPng(temp.file("shot.png"), 1, 1, other, error), NewPng::nameTaken);
    EXPECT_EQ(readFile(temp.file("shot.png")), first) << "left as it was";
    // A folder holds the name just as a file does, so the answer is nameTaken and not failed.
    CreateDirectoryA(temp.file("folder.png").c_str(), nullptr);
    EXPECT_EQ(writeNewPng(temp.file("folder.png"), 1, 1, rgb, error), NewPng::nameTaken);
    // Here the name is free but cannot be created, which must stay distinct from a name that is
    // taken.
    EXPECT_EQ(writeNewPng(temp.file("missing\\shot.png"), 1, 1, rgb, error), NewPng::failed);
    EXPECT_FALSE(error.empty());
}

TEST(Png, aFolderThatIsNotThereIsAFailureWithAReason) {
    TempFolder temp;
    const std::uint8_t rgb[3] = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(writePng(temp.file("missing\\shot.png"), 1, 1, rgb, error));
    EXPECT_FALSE(error.empty());
    // A picture without width is refused although its folder exists.
    EXPECT_FALSE(writePng(temp.file("empty.png"), 0, 1, rgb, error));
}

} // namespace
