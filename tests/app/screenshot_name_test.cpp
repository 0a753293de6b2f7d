// The names of saved pictures: the time stamp, and a number where the name is taken.
#include "app/screenshot.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// std::tm counts years from 1900 and months from 0, so 2026 and 12 are stored as 126 and 11. The
// fields not set here stay zero.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

// path() and next() both use this moment, so the names they give can differ only in the number.
const std::tm stamp = at(2026, 12, 23, 14, 15, 0);

// Each test gets its own fixture and so starts with an empty folder. temp_ has to stay declared
// before folder_, which is initialized from its path.
class FreeName : public ::testing::Test {
  protected:
    void takeFile(int number) { std::ofstream(path(number)) << "x"; }
    std::string path(int number) const {
        return (folder_ / screenshotFileName(stamp, number)).string();
    }
    // Where a one-pixel picture goes: the path written, empty when nothing was written.
    std::string next() const {
        const std::uint8_t rgb[3] = {1, 2, 3};
        std::string path, error;
        // This really writes a picture, so a call to next() also takes the name it returns.
        const bool written = writeNewScreenshot(folder_.string(), stamp, 1, 1, rgb, path, error);
        // Failure must leave the path empty here. A failure that still names a path, as with a
        // missing folder, makes this check fail.
        EXPECT_EQ(written, !path.empty()) << error;
        EXPECT_TRUE(!written || fs::file_size(path) > 0) << path;
        return written ? path : std::string();
    }
    static std::string contentOf(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempFolder temp_;
    const fs::path folder_{temp_.path()};
};

// Date and time fields are padded to two digits, the number is not, and number 1 adds no suffix.
TEST(ScreenshotName, TimeStampWithZerosAndANumberFromTwoOn) {
    EXPECT_EQ(screenshotFileName(stamp, 1), "quor-20261223-141500.png");
    EXPECT_EQ(screenshotFileName(stamp, 2), "quor-20261223-141500-2.png");
    EXPECT_EQ(screenshotFileName(stamp, 10), "quor-20261223-141500-10.png");
    EXPECT_EQ(screenshotFileName(at(2027, 1, 5, 3, 4, 9), 1), "quor-20270105-030409.png");
    EXPECT_EQ(screenshotFileName(at(2026, 12, 31, 23, 59, 59), 1), "quor-20261231-235959.png");
}

TEST_F(FreeName, TheFirstNameWhileNothingTakesIt) {
    EXPECT_EQ(next(), path(1));
}

TEST_F(FreeName, TakenNamesGetTheNextNumber) {
    takeFile(1);
    EXPECT_EQ(next(), path(2));
    takeFile(2);
    takeFile(3);
    EXPECT_EQ(next(), path(4));
}

TEST_F(FreeName, AGapIsFilledFirst) {
    takeFile(2);
    EXPECT_EQ(next(), path(1));
    takeFile(1);
    EXPECT_EQ(next(), path(3));
}

// A check that follows links would report the dangling link at number 2 as absent and its name as
// free.
TEST_F(FreeName, AFolderOrALinkTakesTheNameToo) {
    fs::create_directory(path(1));
    fs::create_symlink(folder_ / "nowhere", path(2)); // a link to nothing is still a link
    EXPECT_EQ(next(), path(3));
}

TEST_F(FreeName, ALinkAtTheNextNameIsNeitherFollowedNorOverwritten) {
    takeFile(1);
    const fs::path target = folder_ / "target";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, path(2));
    EXPECT_EQ(next(), path(3));
    EXPECT_EQ(contentOf(target), "keep");
    EXPECT_TRUE(fs::is_symlink(path(2)));
    EXPECT_EQ(fs::read_symlink(path(2)), target);
}

TEST_F(FreeName, ANameOfAnotherSecondTakesNothing) {
    std::ofstream(folder_ / screenshotFileName(at(2026, 12, 23, 14, 15, 1), 1)) << "x";
    EXPECT_EQ(next(), path(1));
}

// The local variable path hides the fixture's path(), so the expected name is built from
// screenshotFileName directly. The path is filled in although nothing was written, and the search
// does not go on to number 2.
TEST_F(FreeName, AFolderThatCannotBeWrittenNamesTheFirstNameAndWhy) {
    const fs::path missing = folder_ / "missing";
    const std::uint8_t rgb[3] = {1, 2, 3};
    std::string path, error;
    EXPECT_FALSE(writeNewScreenshot(missing.string(), stamp, 1, 1, rgb, path, error));
    EXPECT_EQ(path, (missing / screenshotFileName(stamp, 1)).string());
    EXPECT_EQ(error, "No such file or directory");
}

// The numbers end at 9999. With all of them taken, the call must fail and leave the path empty, or
// the check inside next() fails as well.
TEST_F(FreeName, EmptyOnceEveryNumberIsTaken) {
    for (int number = 1; number <= 9999; ++number) {
        takeFile(number);
    }
    EXPECT_EQ(next(), "");
}

} // namespace
