/*
 * Checks writeLog by comparing the exact bytes of Log.txt in a new temporary folder. A message is
 * appended with CR LF after it, the file is created when absent, and a line that cannot be written
 * is dropped without disturbing the caller. Comparing descriptor lists from before and after shows
 * that the file is closed again, also on the failure paths.
 */
#include "app/log.h"
#include "tests/scene/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

} // namespace

TEST(WriteLog, FirstMessageCreatesTheFileWithOneLine) {
    TempFolder folder;
    writeLog(folder.path(), "Texture Lost: /x/wall.tga");
    EXPECT_EQ(readFile(folder.file("Log.txt")), text("Texture Lost: /x/wall.tga\r\n"));
}

TEST(WriteLog, AppendsToWhatEarlierRunsLeft) {
    TempFolder folder;
    writeFile(folder.file("Log.txt"), text("earlier run\r\n"));
    writeLog(folder.path(), "Error gluBuild2DMipmaps");
    // An empty message still makes a line, seen as the bare CR LF before "third".
    writeLog(folder.path(), "");
    writeLog(folder.path(), "third");
    EXPECT_EQ(readFile(folder.file("Log.txt")),
              text("earlier run\r\nError gluBuild2DMipmaps\r\n\r\nthird\r\n"));
}

TEST(WriteLog, NonAsciiCharactersAreWrittenAsUtf8) {
    TempFolder folder;
    // The escapes are a two-byte and a three-byte UTF-8 character, which must reach the file
    // unchanged.
    const std::string message = "Texture Lost: /home/j\xC3\xBCrgen/\xE6\x97\xA5/roof.tga";
    writeLog(folder.path(), message);
    EXPECT_EQ(readFile(folder.file("Log.txt")), text(message + "\r\n"));
}

TEST(WriteLog, HoldsNoFileOpenBetweenMessages) {
    TempFolder folder;
    const std::vector<int> before = openDescriptors();
    writeLog(folder.path(), "one");
    EXPECT_EQ(openDescriptors(), before);
    // Another program may replace the file between two messages.
    ASSERT_EQ(unlink(folder.file("Log.txt").c_str()), 0);
    writeLog(folder.path(), "two");
    EXPECT_EQ(readFile(folder.file("Log.txt")), text("two\r\n"));
}

TEST(WriteLog, LogThatCannotBeOpenedOrWrittenDropsTheLine) {
    TempFolder folder;
    const std::vector<int> before = openDescriptors();
    // No such folder, so no file can be created in it.
    writeLog(folder.file("missing"), "dropped");
    EXPECT_FALSE(pathExists(folder.file("missing")));
    // A directory where the file should be.
    ASSERT_EQ(mkdir(folder.file("Log.txt").c_str(), 0755), 0);
    writeLog(folder.path(), "dropped");
    // A full disk.
    TempFolder full;
    // /dev/full opens normally and fails on writing with ENOSPC, so this reaches the write error,
    // while the two cases above already fail at opening.
    ASSERT_EQ(symlink("/dev/full", full.file("Log.txt").c_str()), 0);
    writeLog(full.path(), "dropped");
    EXPECT_EQ(openDescriptors(), before);
    // Writing still works afterwards where it can.
    TempFolder fine;
    writeLog(fine.path(), "kept");
    EXPECT_EQ(readFile(fine.file("Log.txt")), text("kept\r\n"));
}
