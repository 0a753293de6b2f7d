// What the PNG writers of both systems share (platform/png_writer.cpp): the checks and texts
// before anything is written, and no file left after a write that fails halfway.
#include "platform/png_writer.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The system's file writer, stopped halfway as a full disk stops it; the size it left behind.
std::uintmax_t leftBehind = 0;
FileWrite cutHalfway(const std::string& path, bool onlyNew, std::span<const std::uint8_t> bytes,
                     std::string& error) {
    if (writeFileBytes(path, onlyNew, bytes.first(bytes.size() / 2), error) != FileWrite::written)
        return FileWrite::notWritten;
    leftBehind = fs::file_size(path);
    error = "No space left on device";
    return FileWrite::cutShort;
}

TEST(PngWriterChecks, APictureCutShortLeavesNoFileWhetherNewOrReplacing) {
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
        EXPECT_EQ(error, "No space left on device");
        EXPECT_GT(leftBehind, 100u) << "the fault left part of the picture";
        EXPECT_FALSE(pathExists(path)) << onlyNew;
    }
}

TEST(PngWriterChecks, WhatCannotBeAPictureIsRefusedWithTheSharedTexts) {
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
        {2, 0x40000000, rgb, "the picture is too large"},
    };
    const std::string path = temp.file("no.png");
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(writePng(path, c.width, c.height, c.rgb, error));
        EXPECT_EQ(error, c.reason) << c.width << "x" << c.height;
        error.clear();
        EXPECT_EQ(writeNewPng(path, c.width, c.height, c.rgb, error), NewPng::failed);
        EXPECT_EQ(error, c.reason) << c.width << "x" << c.height;
    }
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

} // namespace
