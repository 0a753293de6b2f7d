// The lock of a cache entry: one holder at a time, and a removed lock file locks nothing.
#include "platform/file_lock.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(FileLock, hasOneHolderAtATime) {
    TempFolder folder;
    const std::string path = folder.file("entry.lock");
    auto first = FileLock::take(path, false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(pathExists(path));
    EXPECT_FALSE(FileLock::take(path, false)); // held: not taken, not waited for
    first.reset();
    EXPECT_TRUE(FileLock::take(path, true));
    EXPECT_TRUE(FileLock::take(path, false)); // the one before was given back
}

TEST(FileLock, aFileThatCannotBeMadeIsNoLock) {
    TempFolder folder;
    EXPECT_FALSE(FileLock::take(folder.file("missing") + "/entry.lock", false));
}

#ifndef _WIN32
// The holder that removes the entry removes its lock file too: whoever takes it next must not
// share the removed file's lock with one who makes the file anew.
TEST(FileLock, aLockFileRemovedByItsHolderIsMadeAnew) {
    TempFolder folder;
    const std::string path = folder.file("entry.lock");
    auto holder = FileLock::take(path, false);
    ASSERT_TRUE(holder);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    auto next = FileLock::take(path, false);
    EXPECT_TRUE(next);
    EXPECT_TRUE(pathExists(path));
    EXPECT_FALSE(FileLock::take(path, false));
}
#endif

} // namespace
