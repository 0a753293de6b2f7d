// PNG files as another decoder reads them back.
#include "platform/png_writer.h"
#include "tests/support/test_files.h"

#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes small pictures with writePng and writeNewPng and reads them back through libpng's
// simplified API, so the files are judged by a decoder rather than by the writer's own code. Each
// test gets a fresh temporary folder from the fixture, which is why a check that the folder is
// empty also covers stray files under other names. The tests compare pixels, error texts and what
// is left on disk: writePng may replace a file, while writeNewPng must leave a taken name as it
// is.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// The order is fixed by libpng: version before the begin call, which fills in the size, then
// format, then the finish call. False means `out` is not to be used, though its size may already
// be set.
bool decode(const std::string& path, Decoded& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    // PNG_IMAGE_SIZE depends on the format as well as the size, so the format must be set first.
    // For 3 by 2 in RGB it gives 18 bytes.
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for packed rows, top row first, the same layout that the tests hand
    // to the writer.
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// A picture whose PNG is some thousand bytes: noise does not compress.
std::vector<std::uint8_t> noise(int width, int height) {
    std::vector<std::uint8_t> rgb(std::size_t(width * height * 3));
    std::uint32_t x = 12345;
    for (std::uint8_t& b : rgb) {
        // The 32-bit product wraps by design, and the fixed start gives the same noise on each
        // run. The top byte is taken because the low bits of such a generator repeat soonest; the
        // first x is 87628868, which gives the byte 5.
        x = x * 1664525 + 1013904223;
        b = std::uint8_t(x >> 24);
    }
    return rgb;
}

class PngWriter : public ::testing::Test {
  protected:
    TempFolder temp_;
    // Built from temp_, so it must stay declared after it: members are initialised in the order of
    // declaration.
    const fs::path folder_{temp_.path()};
};

TEST_F(PngWriter, RowsComeBackTopFirstWithEveryByte) {
    // Widths whose rows are not a multiple of four bytes, and a single pixel.
    for (const auto& [width, height] : {std::pair{3, 2}, std::pair{5, 3}, std::pair{1, 1}}) {
        std::vector<std::uint8_t> rgb(std::size_t(width * height * 3));
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            // The factor 37 is odd, so the bytes differ from each other within any 256 in a row,
            // and a swapped row, pixel or channel shows. Byte 7 is 270, stored as 14.
            rgb[i] = std::uint8_t(i * 37 + 11);
        }
        // The same name in each round, so the second and third pictures also replace an existing
        // file.
        const std::string path = (folder_ / "picture.png").string();
        std::string error;
        ASSERT_TRUE(writePng(path, width, height, rgb.data(), error)) << error;
        Decoded back;
        ASSERT_TRUE(decode(path, back));
        EXPECT_EQ(back.width, width);
        EXPECT_EQ(back.height, height);
        EXPECT_EQ(back.rgb, rgb) << width << "x" << height;
    }
}

// The first two cases fail in the file system and carry the system's error text; the two with a
// zero side are refused by the writer's own check.
TEST_F(PngWriter, FailuresGiveAReasonAndLeaveNoFile) {
    const std::uint8_t rgb[3] = {1, 2, 3};
    const struct {
        std::string path;
        int width, height;
        std::string reason;
    } cases[] = {
        {(folder_ / "missing" / "picture.png").string(), 1, 1, "No such file or directory"},
        {folder_.string(), 1, 1, "Is a directory"},
        {(folder_ / "empty.png").string(), 0, 1, "the picture is empty"},
        {(folder_ / "empty.png").string(), 1, 0, "the picture is empty"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(writePng(c.path, c.width, c.height, rgb, error)) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
    EXPECT_FALSE(fs::exists(folder_ / "empty.png"));
    // The failed write to the folder's own path must not have removed the folder.
    EXPECT_TRUE(fs::is_directory(folder_));
}

// A picture written over a link replaces neither the link nor its target.
TEST_F(PngWriter, ALinkAtThePathIsNotWrittenThrough) {
    const std::uint8_t rgb[3] = {1, 2, 3};
    const fs::path target = folder_ / "profile";
    { std::ofstream(target) << "echo hello\n"; }
    fs::create_symlink(target, folder_ / "shot.png");
    std::string error;
    EXPECT_FALSE(writePng((folder_ / "shot.png").string(), 1, 1, rgb, error));
    EXPECT_EQ(error, "Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(folder_ / "shot.png"));
    // The 11 bytes are "echo hello" and its line end; a write through the link would have changed
    // the size.
    EXPECT_EQ(fs::file_size(target), 11u);
}

TEST_F(PngWriter, ANewPictureGetsAFileOfItsOwnReadableByAll) {
    const std::uint8_t rgb[6] = {10, 20, 30, 40, 50, 60};
    const std::string path = (folder_ / "new.png").string();
    std::string error;
    ASSERT_EQ(writeNewPng(path, 2, 1, rgb, error), NewPng::written) << error;
    Decoded back;
    ASSERT_TRUE(decode(path, back));
    EXPECT_EQ(back.rgb, std::vector<std::uint8_t>(rgb, rgb + 6));
    // The mask can only be read by setting another one, so it is put back at once. With a mask of
    // 022 the expected mode is 0644, with 077 it is 0600.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644 & ~mask));
}

TEST_F(PngWriter, ANewPictureLeavesWhatTakesItsNameAsItIs) {
    const fs::path target = folder_ / "target";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // copy_file reads it below.
    std::ofstream(target) << "keep";
    fs::create_directory(folder_ / "folder.png");
    fs::create_symlink(target, folder_ / "to-file.png");
    // A link to nothing still takes the name, although fs::exists, which follows links, would
    // report false for it.
    fs::create_symlink(folder_ / "nowhere", folder_ / "to-nothing.png");
    fs::copy_file(target, folder_ / "file.png");
    const std::uint8_t rgb[3] = {1, 2, 3};
    for (const char* name : {"folder.png", "to-file.png", "to-nothing.png", "file.png"}) {
        std::string error;
        EXPECT_EQ(writeNewPng((folder_ / name).string(), 1, 1, rgb, error), NewPng::nameTaken)
            << name;
        // A taken name is told by the result alone; the error text stays empty, unlike with
        // NewPng::failed.
        EXPECT_EQ(error, "") << name;
    }
    for (const fs::path& file : {target, folder_ / "file.png"}) {
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep") << file;
    }
    // Had the writer followed the dangling link, its target would now exist.
    EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "to-nothing.png"));
    EXPECT_TRUE(fs::is_directory(folder_ / "folder.png"));
}

TEST_F(PngWriter, ANewPictureThatCannotBeWrittenGivesAReasonAndLeavesNoFile) {
    const std::uint8_t rgb[3] = {1, 2, 3};
    std::string error;
    EXPECT_EQ(writeNewPng((folder_ / "missing" / "new.png").string(), 1, 1, rgb, error),
              NewPng::failed);
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(writeNewPng((folder_ / "empty.png").string(), 0, 1, rgb, error), NewPng::failed);
    EXPECT_EQ(error, "the picture is empty");
    EXPECT_FALSE(fs::exists(folder_ / "empty.png"));
}

// A real write that fails partway: beyond the process's file size limit.
TEST_F(PngWriter, APictureBeyondTheFileSizeLimitGivesTheReasonAndLeavesNoFile) {
    const std::vector<std::uint8_t> rgb = noise(32, 32);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a signal
    // Only the soft limit is lowered. Keeping the hard limit lets an ordinary process raise the
    // soft one again afterwards.
    const rlimit small{256, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Results are kept in variables and checked after the restore, because the limit holds for the
    // whole process, including a test report that goes to a file.
    std::string replaced, created;
    const bool written = writePng((folder_ / "big.png").string(), 32, 32, rgb.data(), replaced);
    const NewPng result = writeNewPng((folder_ / "new.png").string(), 32, 32, rgb.data(), created);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(replaced, "File too large");
    EXPECT_EQ(result, NewPng::failed);
    EXPECT_EQ(created, "File too large");
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(PngWriter, AnEncoderFailureSaysSoAndLeavesNoFile) {
    // Wider than libpng takes by default (a million pixels).
    const std::vector<std::uint8_t> rgb(std::size_t(1'000'001) * 3);
    std::string error;
    EXPECT_FALSE(writePng((folder_ / "wide.png").string(), 1'000'001, 1, rgb.data(), error));
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(error.rfind("cannot encode the picture: ", 0), 0u) << error;
    EXPECT_TRUE(fs::is_empty(folder_));
}

} // namespace
