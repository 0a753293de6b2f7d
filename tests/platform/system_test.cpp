// The executable's folder, paths and the existence test.
#include "platform/system.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test a folder of its own. The path is read from temp, so temp has to be declared
// before it.
class FileExistsTest : public ::testing::Test {
  protected:
    // The stream is a temporary, so the file is complete and closed when this returns.
    void write(const std::string& name) { std::ofstream(joinPath(folder, name)) << "x"; }

    TempFolder temp;
    const std::string folder = temp.path();
};

TEST_F(FileExistsTest, RegularFileExists) {
    write("wall.tga");
    EXPECT_TRUE(fileExists(joinPath(folder, "wall.tga")));
}

// Existence does not depend on content: a file of zero bytes counts.
TEST_F(FileExistsTest, EmptyRegularFileExists) {
    std::ofstream(joinPath(folder, "Vertices.sng")).close();
    EXPECT_TRUE(fileExists(joinPath(folder, "Vertices.sng")));
}

TEST_F(FileExistsTest, MissingFileDoesNot) {
    EXPECT_FALSE(fileExists(joinPath(folder, "roof.tga")));
}

TEST_F(FileExistsTest, DirectoryDoesNot) {
    // The name looks like a texture's, so only the kind of the entry can make the answer false.
    ASSERT_EQ(mkdir(joinPath(folder, "ground.tga").c_str(), 0755), 0);
    EXPECT_FALSE(fileExists(joinPath(folder, "ground.tga")));
    EXPECT_FALSE(fileExists(folder));
}

// A name that starts with a dot counts as hidden, and a hidden file is reported as absent.
TEST_F(FileExistsTest, HiddenFileDoesNot) {
    write(".lightmap.tga");
    EXPECT_FALSE(fileExists(joinPath(folder, ".lightmap.tga")));
}

TEST_F(FileExistsTest, FileInsideAHiddenFolderCounts) {
    // Only the file's own name decides whether it is hidden.
    ASSERT_EQ(mkdir(joinPath(folder, ".data").c_str(), 0755), 0);
    write(".data/wall.tga");
    EXPECT_TRUE(fileExists(joinPath(folder, ".data/wall.tga")));
}

TEST_F(FileExistsTest, LinkToARegularFileCounts) {
    write("wall.tga");
    // A relative target is resolved from the link's own folder, not from the working directory.
    ASSERT_EQ(symlink("wall.tga", joinPath(folder, "link.tga").c_str()), 0);
    EXPECT_TRUE(fileExists(joinPath(folder, "link.tga")));
    // The link itself exists, but the answer is about its target.
    ASSERT_EQ(symlink("missing.tga", joinPath(folder, "dangling.tga").c_str()), 0);
    EXPECT_FALSE(fileExists(joinPath(folder, "dangling.tga")));
}

TEST(JoinPath, PutsOneSeparatorBetween) {
    EXPECT_EQ(joinPath("/opt/quor", "Log.txt"), "/opt/quor/Log.txt");
    EXPECT_EQ(joinPath("bin", "wall.tga"), "bin/wall.tga");
    // A separator already at the end is not doubled, which also keeps the root folder right in the
    // next case.
    EXPECT_EQ(joinPath("scenes/mine/", "wall.tga"), "scenes/mine/wall.tga");
    EXPECT_EQ(joinPath("/", "wall.tga"), "/wall.tga");
}

TEST_F(FileExistsTest, PathKindTellsFoldersFromOtherThings) {
    write("wall.tga");
    ASSERT_EQ(mkdir(joinPath(folder, "scene").c_str(), 0755), 0);
    ASSERT_EQ(symlink("scene", joinPath(folder, "link").c_str()), 0);
    EXPECT_EQ(pathKind(folder), PathKind::folder);
    EXPECT_EQ(pathKind(folder + "/"), PathKind::folder);
    EXPECT_EQ(pathKind(joinPath(folder, "scene")), PathKind::folder);
    EXPECT_EQ(pathKind(joinPath(folder, "link")), PathKind::folder);
    EXPECT_EQ(pathKind(joinPath(folder, "wall.tga")), PathKind::other);
    // A device exists without being a folder or a regular file, and falls under other.
    EXPECT_EQ(pathKind("/dev/null"), PathKind::other);
    EXPECT_EQ(pathKind(joinPath(folder, "missing")), PathKind::missing);
    // A path that goes through a regular file cannot be resolved and counts as missing, not as an
    // error.
    EXPECT_EQ(pathKind(joinPath(folder, "wall.tga/x")), PathKind::missing);
    EXPECT_EQ(pathKind(""), PathKind::missing);
}

TEST(ExecutableFolder, IsTheFolderOfThisTestBinary) {
    const std::string folder = executableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder[0], '/');
    EXPECT_NE(folder.back(), '/');
    char self[4096] = {};
    // readlink does not end the text with a zero byte. The zeroed buffer and the one byte held
    // back do.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string path = self;
    // Cutting at the last slash leaves the folder without a trailing separator, as the check above
    // asks.
    EXPECT_EQ(path.substr(0, path.rfind('/')), folder);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// The statement runs in a child process, so the test program itself goes on. The pattern requires
// empty error output: a normal exit(3) would give the same status but print the line.
TEST(EndProcess, EndsAtOnceWithTheStatus) {
    // Destructors and exit handlers do not run: the child's atexit line never appears.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("atexit ran", stderr); });
            endProcess(3);
        },
        ::testing::ExitedWithCode(3), "^$");
}

} // namespace
