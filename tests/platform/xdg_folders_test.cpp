// The per-user folders on Linux: the XDG rules over given environments and user-dirs.dirs
// texts, and the folder making and probing over real files.
#include "platform/linux/posix_xdg_folders.h"
#include "platform/user_folders.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Variables = std::map<std::string, std::string>;

// Checks the folder rules as functions of their arguments, without touching the process's
// environment, and then the making and probing of folders on a real disk. The rules build on each
// other: the home feeds the cache, state and user-dirs.dirs paths, and the text of that file
// together with the home gives the pictures folder. An empty string stands for no folder
// throughout these rules, while a pictures line that cannot be used gives nullopt. The lookup made
// here copies the map, so a temporary may be passed in; the pointers it returns live as long as
// that copy.
Environment environment(const Variables& variables) {
    return [variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

// A relative or empty HOME counts as unset. With no account folder either, the result is empty,
// and the rules below must cope with such a home.
TEST(XdgFolders, TheHomeIsAnAbsoluteHomeVariableElseTheAccounts) {
    EXPECT_EQ(homeFolder(environment({{"HOME", "/home/ann"}}), "/home/bob"), "/home/ann");
    EXPECT_EQ(homeFolder(environment({}), "/home/bob"), "/home/bob");
    EXPECT_EQ(homeFolder(environment({{"HOME", "ann"}}), "/home/bob"), "/home/bob");
    EXPECT_EQ(homeFolder(environment({{"HOME", ""}}), ""), "");
}

// The application's subfolder is added to either base. An absolute variable is enough without a
// home, a relative or empty one falls back to the home, and with neither the result is empty. The
// row with XDG_STATE_HOME shows that the state variable has no say here.
TEST(XdgFolders, TheCacheFolderIsAnAbsoluteXdgCacheHomeElseUnderTheHome) {
    const struct {
        Variables variables;
        std::string home, expected;
    } cases[] = {
        {{{"XDG_CACHE_HOME", "/var/ann/cache"}}, "/home/ann", "/var/ann/cache/quor"},
        {{}, "/home/ann", "/home/ann/.cache/quor"},
        {{{"XDG_CACHE_HOME", ""}}, "/home/ann", "/home/ann/.cache/quor"},
        {{{"XDG_CACHE_HOME", "cache"}}, "/home/ann", "/home/ann/.cache/quor"},
        {{{"XDG_STATE_HOME", "/s"}}, "/home/ann", "/home/ann/.cache/quor"},
        {{{"XDG_CACHE_HOME", "/c"}}, "", "/c/quor"},
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xdgCacheFolder(environment(c.variables), c.home), c.expected) << c.home;
    }
}

// The same rules as for the cache, with .local/state as the fallback under the home. A leading
// "./" is still a relative path.
TEST(XdgFolders, TheStateFolderIsAnAbsoluteXdgStateHomeElseUnderTheHome) {
    const struct {
        Variables variables;
        std::string home, expected;
    } cases[] = {
        {{{"XDG_STATE_HOME", "/var/ann/state"}}, "/home/ann", "/var/ann/state/quor"},
        {{}, "/home/ann", "/home/ann/.local/state/quor"},
        {{{"XDG_STATE_HOME", ""}}, "/home/ann", "/home/ann/.local/state/quor"},
        // A relative path is to be ignored.
        {{{"XDG_STATE_HOME", "state"}}, "/home/ann", "/home/ann/.local/state/quor"},
        {{{"XDG_STATE_HOME", "./state"}}, "/home/ann", "/home/ann/.local/state/quor"},
        {{{"XDG_STATE_HOME", "/s"}}, "", "/s/quor"},
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xdgStateFolder(environment(c.variables), c.home), c.expected) << c.home;
    }
}

// This file belongs to the whole desktop session, so its path has no application subfolder, unlike
// the cache and state folders.
TEST(XdgFolders, UserDirsIsReadFromAnAbsoluteXdgConfigHomeElseTheHomesConfig) {
    EXPECT_EQ(userDirsFile(environment({{"XDG_CONFIG_HOME", "/etc/ann"}}), "/home/ann"),
              "/etc/ann/user-dirs.dirs");
    EXPECT_EQ(userDirsFile(environment({{"XDG_CONFIG_HOME", "cfg"}}), "/home/ann"),
              "/home/ann/.config/user-dirs.dirs");
    EXPECT_EQ(userDirsFile(environment({}), ""), "");
}

// The last usable line wins: "One" then "Two" gives Two, but an unquoted Two after "One" is
// skipped and One stands. $HOME counts only as a whole name, so $HOMEWORK is not expanded. A
// backslash escapes the next character, and a slash at the end is dropped, so "/srv/photos/" gives
// /srv/photos.
TEST(XdgFolders, ThePicturesLineOfUserDirs) {
    const std::string home = "/home/ann";
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/home/ann/Bilder"}, // no last line end
        {"XDG_PICTURES_DIR=\"/srv/photos/\"\n", "/srv/photos"},
        {"  XDG_PICTURES_DIR = \"$HOME/Фото\"\n", "/home/ann/Фото"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Shots\"\n", "/home/ann/My \"Best\" Shots"},
        {"XDG_PICTURES_DIR=\"$HOME/a\\\\b\"\n", "/home/ann/a\\b"},
        {"# XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME/One\"\nXDG_PICTURES_DIR=\"$HOME/Two\"\n", "/home/ann/Two"},
        {"XDG_PICTURES_DIR=\"$HOME/One\"\nXDG_PICTURES_DIR=Two\n", "/home/ann/One"},
        // The home itself turns the folder off.
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", std::nullopt},
        // Forms the file does not take: relative, unquoted, unclosed, another variable.
        {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
        {"XDG_PICTURES_DIRS=\"$HOME/x\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picturesFromUserDirs(c.text, home), c.expected) << c.text;
    }
}

// No text at all and a text without a pictures line fall back alike to Pictures under the home. An
// absolute folder from the text is taken as it stands, and an empty home without a text gives an
// empty result.
TEST(XdgFolders, PicturesFallBackToTheHomesPictures) {
    EXPECT_EQ(xdgPicturesFolder(std::nullopt, "/home/ann"), "/home/ann/Pictures");
    EXPECT_EQ(xdgPicturesFolder("XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ann"),
              "/home/ann/Pictures");
    EXPECT_EQ(xdgPicturesFolder("XDG_PICTURES_DIR=\"/p\"\n", "/home/ann"), "/p");
    EXPECT_EQ(xdgPicturesFolder(std::nullopt, ""), "");
}

// Counts names of any kind except "." and "..", hidden files included, so a leftover with a
// leading dot is seen too. A folder that cannot be opened counts as 0.
std::size_t entries(const std::string& folder) {
    std::size_t count = 0;
    DIR* dir = opendir(folder.c_str());
    // The test of `dir` is inside the condition because readdir must not be called with null.
    while (const dirent* entry = dir ? readdir(dir) : nullptr)
        count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
    if (dir)
        closedir(dir);
    return count;
}

TEST(UserFolders, MadeWithTheFoldersAboveForTheUserAlone) {
    TempFolder temp;
    const std::string path = temp.path() + "/state/quor";
    ASSERT_TRUE(makeUserFolder(path));
    // The folder above was missing as well, so both levels must have been made, and both with mode
    // 0700.
    for (const std::string& made : {temp.path() + "/state", path}) {
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask 0777 drops the file type bits that st_mode also holds.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    EXPECT_TRUE(makeUserFolder(path)); // there already
    // An existing folder is a success, but a plain file in its place is a failure, and so is a
    // relative path, which would depend on the working directory.
    writeFile(temp.path() + "/file", Bytes{1});
    EXPECT_FALSE(makeUserFolder(temp.path() + "/file"));
    EXPECT_FALSE(makeUserFolder("relative/quor"));
}

TEST(UserFolders, TheProbeLeavesNothingBehind) {
    TempFolder temp;
    EXPECT_TRUE(folderTakesNewFiles(temp.path()));
    // Whatever the probe does to find out, the folder must be empty again when it returns.
    EXPECT_EQ(entries(temp.path()), 0u);
    EXPECT_FALSE(folderTakesNewFiles(temp.path() + "/missing"));
    writeFile(temp.path() + "/file", Bytes{1});
    EXPECT_FALSE(folderTakesNewFiles(temp.path() + "/file"));
}

TEST(UserFolders, AReadOnlyFolderTakesNoFiles) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a folder whatever its mode says";
    TempFolder temp;
    const std::string folder = temp.path() + "/ro";
    // 0555 allows listing and entering but not creating; the umask can only take bits away, so it
    // cannot add write permission.
    ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
    // An EXPECT, not an ASSERT, so that a failure here still reaches the chmod that makes the
    // folder writable again.
    EXPECT_FALSE(folderTakesNewFiles(folder));
    chmod(folder.c_str(), 0700);
}

} // namespace
