// The log on Windows: its lines end as the system's text files do, and only a plain file takes
// them.
#include "app/file_places.h"
#include "app/log.h"
#include "platform/plain_file.h"
#include "platform/winapi.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(Log, linesEndInOneCrLfAfterWhatWasThere) {
    TempFolder temp;
    const std::string earlier = "earlier run\r\n";
    writeFile(temp.file("Log.txt"), Bytes(earlier.begin(), earlier.end()));
    writeLog(temp.path(), "Texture Lost: C:\\quor\\wall.tga");
    writeLog(temp.path(), "second\r\nforged");
    EXPECT_EQ(textOf(readFile(temp.file("Log.txt"))),
              "earlier run\r\nTexture Lost: C:\\quor\\wall.tga\r\nsecond\\r\\nforged\r\n");
}

// A folder (or a link to one, a reparse point) named Log.txt: no line goes there, and the
// scene folder is left for the user's own.
TEST(Log, aLogThatIsNoPlainFileSendsTheLogToTheUsersFolder) {
    TempFolder temp;
    ASSERT_TRUE(CreateDirectoryA(temp.file("Log.txt").c_str(), nullptr));
    EXPECT_FALSE(isPlainFileOrMissing(temp.file("Log.txt")));
    EXPECT_EQ(openPlainFileForAppend(temp.file("Log.txt")), -1);
    const FilePlaces places = findFilePlaces(temp.path());
    EXPECT_TRUE(places.perUser);
    EXPECT_NE(places.logFolder, temp.path());
    TempFolder plain;
    EXPECT_TRUE(isPlainFileOrMissing(plain.file("Log.txt")));
    EXPECT_EQ(findFilePlaces(plain.path()).logFolder, plain.path());
}

} // namespace
