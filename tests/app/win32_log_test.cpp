// The log on Windows: its lines end as the system's text files do.
#include "app/log.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, linesEndInOneCrLf) {
    TempFolder temp;
    writeLog(temp.path(), "Texture Lost: C:\\quor\\wall.tga");
    writeLog(temp.path(), "second");
    const Bytes log = readFile(temp.file("Log.txt"));
    const std::string text(log.begin(), log.end());
    EXPECT_EQ(text, "Texture Lost: C:\\quor\\wall.tga\r\nsecond\r\n");
}

} // namespace
