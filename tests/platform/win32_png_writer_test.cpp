// The PNG writer on Windows: the file it writes and the names it will not take.
#include "platform/png_writer.h"
#include "platform/winapi.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The system's file writer, stopped halfway as a full disk stops it; the size it left behind.
std::uint64_t leftBehind = 0;
FileWrite cutHalfway(const std::string& path, bool onlyNew, std::span<const std::uint8_t> bytes,
                     std::string& error) {
    if (writeFileBytes(path, onlyNew, bytes.first(bytes.size() / 2), error) != FileWrite::written)
        return FileWrite::notWritten;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    leftBehind = data.nFileSizeLow;
    error = "There is not enough space on the disk.";
    return FileWrite::cutShort;
}

TEST(Png, aWrittenPictureHasThePngSignatureAndSize) {
    TempFolder temp;
    const std::uint8_t rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::string error;
    ASSERT_TRUE(writePng(temp.file("shot.png"), 2, 2, rgb, error)) << error;
    const Bytes png = readFile(temp.file("shot.png"));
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
    const std::uint8_t other[3] = {9, 9, 9};
    EXPECT_EQ(writeNewPng(temp.file("shot.png"), 1, 1, other, error), NewPng::nameTaken);
    EXPECT_EQ(readFile(temp.file("shot.png")), first) << "left as it was";
    CreateDirectoryA(temp.file("folder.png").c_str(), nullptr);
    EXPECT_EQ(writeNewPng(temp.file("folder.png"), 1, 1, rgb, error), NewPng::nameTaken);
    EXPECT_EQ(writeNewPng(temp.file("missing\\shot.png"), 1, 1, rgb, error), NewPng::failed);
    EXPECT_FALSE(error.empty());
}

TEST(Png, aFolderThatIsNotThereIsAFailureWithAReason) {
    TempFolder temp;
    const std::uint8_t rgb[3] = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(writePng(temp.file("missing\\shot.png"), 1, 1, rgb, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writePng(temp.file("empty.png"), 0, 1, rgb, error));
}

TEST(Png, aPictureCutShortLeavesNoFileWhetherNewOrReplacing) {
    TempFolder temp;
    std::vector<std::uint8_t> rgb(16 * 16 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i * 7919 >> 3); // little to compress
    for (const bool onlyNew : {true, false}) {
        const std::string path = temp.file("cut.png");
        if (!onlyNew)
            writeFile(path, Bytes{'o', 'l', 'd'});
        leftBehind = 0;
        std::string error;
        EXPECT_EQ(writePngFile(path, onlyNew, 16, 16, rgb.data(), error, cutHalfway),
                  NewPng::failed);
        EXPECT_EQ(error, "There is not enough space on the disk.");
        EXPECT_GT(leftBehind, 100u) << "the fault left part of the picture";
        EXPECT_FALSE(exists(path)) << onlyNew;
    }
}

// The same checks and texts as on Linux, before anything is encoded or written.
TEST(Png, whatCannotBeAPictureIsRefusedWithTheSharedTexts) {
    TempFolder temp;
    const std::uint8_t rgb[3] = {1, 2, 3};
    const struct {
        int width, height;
        const std::uint8_t* rgb;
        const char* reason;
    } cases[] = {
        {0, 1, rgb, "the picture is empty"},
        {1, -1, rgb, "the picture is empty"},
        {1, 1, nullptr, "the picture is empty"},
        {40000, 20000, rgb, "the picture is too large"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(writePng(temp.file("no.png"), c.width, c.height, c.rgb, error));
        EXPECT_EQ(error, c.reason) << c.width << "x" << c.height;
        EXPECT_EQ(writeNewPng(temp.file("no.png"), c.width, c.height, c.rgb, error),
                  NewPng::failed);
        EXPECT_EQ(error, c.reason) << c.width << "x" << c.height;
    }
    EXPECT_FALSE(exists(temp.file("no.png")));
}

} // namespace
