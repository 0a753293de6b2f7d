#include "app/log.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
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
    writeLog(folder.path(), "");
    writeLog(folder.path(), "third");
    EXPECT_EQ(readFile(folder.file("Log.txt")),
              text("earlier run\r\nError gluBuild2DMipmaps\r\n\r\nthird\r\n"));
}

TEST(WriteLog, NonAsciiCharactersAreWrittenAsUtf8) {
    TempFolder folder;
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
    ASSERT_EQ(symlink("/dev/full", full.file("Log.txt").c_str()), 0);
    writeLog(full.path(), "dropped");
    EXPECT_EQ(openDescriptors(), before);
    // Writing still works afterwards where it can.
    TempFolder fine;
    writeLog(fine.path(), "kept");
    EXPECT_EQ(readFile(fine.file("Log.txt")), text("kept\r\n"));
}

// A Log.txt that links to another file (a shell's start-up file, say), or to nowhere, is not
// followed: the target stays as it was, or is not made; the line still reaches standard error.
TEST(WriteLog, LinkedLogIsNeitherFollowedNorReplaced) {
    TempFolder folder, elsewhere;
    const std::string target = elsewhere.file("profile");
    writeFile(target, text("echo hello\n"));
    for (const std::string& to : {target, elsewhere.file("missing")}) {
        SCOPED_TRACE(to);
        ASSERT_EQ(symlink(to.c_str(), folder.file("Log.txt").c_str()), 0);
        ::testing::internal::CaptureStderr();
        writeLog(folder.path(), "Texture Lost: /x/wall.tga");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Texture Lost: /x/wall.tga\n");
        ASSERT_EQ(unlink(folder.file("Log.txt").c_str()), 0);
    }
    EXPECT_EQ(readFile(target), text("echo hello\n"));
    EXPECT_FALSE(pathExists(elsewhere.file("missing")));
}

// A name from Textures.txt cannot add a line of its own, nor reach a terminal as an escape.
TEST(WriteLog, ControlCharactersAreWrittenAsEscapes) {
    TempFolder folder;
    ::testing::internal::CaptureStderr();
    writeLog(folder.path(), "Texture Lost: /x/a.tga\r\n$(touch PWNED)\x1b[2J");
    const std::string written = "Texture Lost: /x/a.tga\\r\\n$(touch PWNED)\\x1B[2J";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), written + "\n");
    EXPECT_EQ(readFile(folder.file("Log.txt")), text(written + "\r\n"));
}

TEST(WriteLog, EveryLineAlsoGoesToStandardError) {
    TempFolder folder;
    ::testing::internal::CaptureStderr();
    writeLog(folder.path(), "Texture Lost: /x/wall.tga");
    writeLog(folder.path(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Texture Lost: /x/wall.tga\n\n");
    EXPECT_EQ(readFile(folder.file("Log.txt")), text("Texture Lost: /x/wall.tga\r\n\r\n"));
}

// A FIFO named Log.txt, with or without a reader, never holds up the caller and gets nothing.
TEST(WriteLog, FifoIsNeverWaitedForNorWritten) {
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "with a reader" : "without a reader");
        TempFolder folder;
        const std::string fifo = folder.file("Log.txt");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
        const int reader = withReader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        ::testing::internal::CaptureStderr();
        auto written = std::async(std::launch::async, [&] { writeLog(folder.path(), "line"); });
        const bool returned =
            written.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        // A writer stuck in open() is let go by a reader, so that the test can end.
        const int rescue = returned ? -1 : ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        written.wait();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "line\n");
        EXPECT_TRUE(returned) << "writeLog waited for a reader";
        char buffer[16];
        const int from = reader >= 0 ? reader : rescue;
        EXPECT_LE(::read(from, buffer, sizeof buffer), 0) << "the line went into the FIFO";
        ::close(from);
    }
}

// A size limit that the line runs into: the file keeps only whole lines.
TEST(WriteLog, LineCutShortByAFullDiskIsRemovedAgain) {
    TempFolder folder;
    writeFile(folder.file("Log.txt"), text("earlier run\r\n"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN); // a short write, not the signal
    rlimit limited = saved;
    limited.rlim_cur = 20; // room for 7 of the next line's 27 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ::testing::internal::CaptureStderr();
    writeLog(folder.path(), "Texture Lost: /x/wall.tga");
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_EQ(readFile(folder.file("Log.txt")), text("earlier run\r\n"));
    writeLog(folder.path(), "Texture Lost: /x/wall.tga");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(folder.file("Log.txt")),
              text("earlier run\r\nTexture Lost: /x/wall.tga\r\n"));
}
