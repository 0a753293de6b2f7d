// Paths, the existence test and the executable's folder on Windows.
#include "platform/system.h"
#include "platform/windows/win32_paths.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

// Creates a one-byte file through the same ANSI interface as the viewer's lookups.
void touch(const std::string& path) {
    // CREATE_ALWAYS empties a file that is already there, so touching a name twice still leaves
    // one byte. It is refused for a file marked hidden or system, so a test touches first and sets
    // the attributes afterwards.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // A fatal assertion leaves only this helper: the calling test goes on and fails later on the
    // file that is not there.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    // The file was opened with share mode 0, so nobody else can open it until this handle is
    // closed.
    CloseHandle(file);
}

// The cut falls at the last separator of either kind, and the separator goes with the name unless
// it is the root. "C:\quor.exe" keeps "C:\" because "C:" alone means the current folder of that
// drive. A bare name gives ".".
TEST(FolderOfPath, cases) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\quor\\quor.exe", "C:\\quor"},
        {"C:\\quor.exe", "C:\\"},
        {"\\quor.exe", "\\"},
        {"quor.exe", "."},
        {"C:/a/b/quor.exe", "C:/a/b"},
        {"\\\\server\\share\\quor.exe", "\\\\server\\share"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folderOfPath(c.path), c.folder) << c.path;
}

TEST(JoinPath, usesABackslashOnce) {
    EXPECT_EQ(joinPath("C:\\quor", "wall.tga"), "C:\\quor\\wall.tga");
    EXPECT_EQ(joinPath("C:\\", "wall.tga"), "C:\\wall.tga");
    const std::string longFolder = "C:\\" + std::string(400, 'f');
    // The 9 is one backslash and the eight characters of "wall.tga": 403 + 9 = 412, well past
    // MAX_PATH (260), so a fixed buffer would cut it.
    EXPECT_EQ(joinPath(longFolder, "wall.tga").size(), longFolder.size() + 9);
}

TEST(PathKind, tellsFoldersFromFilesAndNothing) {
    TempFolder temp;
    touch(temp.file("wall.tga"));
    ASSERT_TRUE(CreateDirectoryA(temp.file("scene").c_str(), nullptr));
    EXPECT_EQ(pathKind(temp.path()), PathKind::folder);
    EXPECT_EQ(pathKind(temp.path() + "\\"), PathKind::folder);
    EXPECT_EQ(pathKind(temp.file("scene")), PathKind::folder);
    EXPECT_EQ(pathKind(temp.file("SCENE")), PathKind::folder); // the system ignores case
    EXPECT_EQ(pathKind("C:\\"), PathKind::folder);
    EXPECT_EQ(pathKind(temp.file("wall.tga")), PathKind::other);
    EXPECT_EQ(pathKind(temp.file("missing")), PathKind::missing);
    // The system has one error for a missing name and another for a missing folder above it. Both
    // have to come out as missing.
    EXPECT_EQ(pathKind(temp.file("missing\\deeper")), PathKind::missing);
    EXPECT_EQ(pathKind(""), PathKind::missing);
}

TEST(ReadWholeText, growsUntilTheTextFits) {
    const std::string text(1000, 'p'); // longer than MAX_PATH
    int calls = 0;
    // A return equal to the capacity means the text may be cut, so the reader has to ask again
    // with a larger buffer.
    const std::string read = readWholeText([&](char* buffer, DWORD capacity) {
        ++calls;
        const DWORD n = std::min<DWORD>(capacity, DWORD(text.size()));
        std::copy_n(text.begin(), n, buffer); // truncated, as GetModuleFileNameA does
        return n;
    });
    EXPECT_EQ(read, text);
    EXPECT_GT(calls, 1);
}

TEST(ReadWholeText, givesUpOnFailureAndOnEndlessText) {
    EXPECT_EQ(readWholeText([](char*, DWORD) { return DWORD(0); }), "");
    // This source fills any buffer completely, so growing needs an upper bound or the loop would
    // never end.
    EXPECT_EQ(readWholeText([](char*, DWORD capacity) { return capacity; }), "");
}

TEST(ExecutableFolder, holdsTheRunningProgram) {
    const std::string folder = executableFolder();
    ASSERT_FALSE(folder.empty());
    // This holds while the test does not run from a drive's root, where folderOfPath keeps the
    // backslash.
    EXPECT_NE(folder.back(), '\\');
    // The extra zero byte ends the string even if the call fills all MAX_PATH characters.
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    EXPECT_EQ(folderOfPath(path), folder);
}

TEST(FileExists, countsOnlyPlainFiles) {
    TempFolder temp;
    touch(temp.file("plain.tga"));
    touch(temp.file("hidden.tga"));
    SetFileAttributesA(temp.file("hidden.tga").c_str(), FILE_ATTRIBUTE_HIDDEN);
    touch(temp.file("system.tga"));
    SetFileAttributesA(temp.file("system.tga").c_str(), FILE_ATTRIBUTE_SYSTEM);
    CreateDirectoryA(temp.file("folder.tga").c_str(), nullptr);
    touch(temp.file("read-only.tga"));
    SetFileAttributesA(temp.file("read-only.tga").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(fileExists(temp.file("plain.tga")));
    EXPECT_TRUE(fileExists(temp.file("read-only.tga")));
    EXPECT_FALSE(fileExists(temp.file("hidden.tga")));
    EXPECT_FALSE(fileExists(temp.file("system.tga")));
    EXPECT_FALSE(fileExists(temp.file("folder.tga")));
    EXPECT_FALSE(fileExists(temp.file("missing.tga")));
    // Windows does not delete a read-only file, so the attributes go back to normal before temp
    // goes out of scope.
    SetFileAttributesA(temp.file("read-only.tga").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA(temp.file("system.tga").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA(temp.file("hidden.tga").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileExists, pathsLongerThanMaxPathOrNotAsciiAreLookedUpWithoutOverflow) {
    TempFolder temp;
    const std::string longPath = temp.file(std::string(3 * MAX_PATH, 'n') + ".tga");
    EXPECT_FALSE(fileExists(longPath));
    EXPECT_EQ(joinPath(temp.path(), std::string(3 * MAX_PATH, 'n') + ".tga"), longPath);
    // "M\xfcll.tga" in the ANSI code page: a name of its own, found as such.
    const std::string accented = temp.file("M\xfcll.tga");
    touch(accented);
    EXPECT_TRUE(fileExists(accented));
    EXPECT_FALSE(fileExists(temp.file("Mull.tga")));
}

} // namespace
