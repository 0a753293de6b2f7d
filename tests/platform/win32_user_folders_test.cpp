// The per-user folders on Windows: the shell's known folders, made and probed.
#include "platform/user_folders.h"
#include "platform/winapi.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Counts what a folder holds. A folder that cannot be searched gives 0, the same as an empty one,
// so the count means something only for a folder known to exist.
std::size_t entries(const std::string& folder) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    std::size_t count = 0;
    if (search == INVALID_HANDLE_VALUE)
        return count;
    // FindFirstFileA has already filled in the first entry, so it is counted before the next is
    // asked for.
    do {
        const std::string name = found.cFileName;
        // The comparison adds 1 or 0. Windows lists "." and ".." even in an empty folder.
        count += name != "." && name != "..";
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

TEST(UserFolders, TheLogGoesToLocalAppDataQuorAndPicturesToThePicturesFolder) {
    const char* local = std::getenv("LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(userStateFolder(), std::string(local) + "\\Quor");
    const std::string pictures = userPicturesFolder();
    EXPECT_FALSE(pictures.empty());
    EXPECT_TRUE(makeUserFolder(pictures));
}

TEST(UserFolders, MadeWithTheFoldersAboveThem) {
    TempFolder temp;
    // Two levels are new here, "state" and "Quor" in it, and CreateDirectoryA by itself makes only
    // the last one.
    const std::string path = temp.file("state") + "\\Quor";
    EXPECT_TRUE(makeUserFolder(path));
    // The second call finds the folder in place and must still report success.
    EXPECT_TRUE(makeUserFolder(path));
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

TEST(UserFolders, TheProbeLeavesNothingBehind) {
    TempFolder temp;
    EXPECT_TRUE(folderTakesNewFiles(temp.path()));
    EXPECT_EQ(entries(temp.path()), 0u);
    EXPECT_FALSE(folderTakesNewFiles(temp.file("missing")));
}

} // namespace
