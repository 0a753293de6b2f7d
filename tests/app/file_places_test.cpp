// Where the log and the pictures go: the scene folder while it takes files, else the user's
// folders, as the environment names them.
#include "app/file_places.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The second argument says whether the scene folder takes files; the last two are the user's
// folders for the log and for pictures. Both places always move together, and perUser tells which
// pair was chosen.
TEST(FilePlaces, TheSceneFolderWhileItTakesFilesElseTheUsers) {
    const FilePlaces beside = chooseFilePlaces("/opt/quor", true, "/s/quor", "/p");
    EXPECT_EQ(beside.logFolder, "/opt/quor");
    EXPECT_EQ(beside.picturesFolder, "/opt/quor");
    EXPECT_FALSE(beside.perUser);
    const FilePlaces users = chooseFilePlaces("/opt/quor", false, "/s/quor", "/p");
    EXPECT_EQ(users.logFolder, "/s/quor");
    EXPECT_EQ(users.picturesFolder, "/p");
    EXPECT_TRUE(users.perUser);
    // Without user folders the places stay empty; they do not fall back to the refused scene
    // folder.
    const FilePlaces none = chooseFilePlaces("/opt/quor", false, "", "");
    EXPECT_EQ(none.logFolder, "");
    EXPECT_EQ(none.picturesFolder, "");
}

// Sets or unsets one variable for the test's span.
class Variable {
  public:
    Variable(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before set runs, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    // Runs also when an ASSERT leaves the test early; a variable that was unset before is unset
    // again.
    ~Variable() { set(old_); }

  private:
    void set(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the object, as the string literals below
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(FilePlaces, FoundByTryingTheSceneFolderThenFromTheEnvironment) {
    TempFolder home;
    ASSERT_EQ(mkdir(home.file(".config").c_str(), 0700), 0);
    // $HOME stands literally in the file; the expected pictures folder below shows that it gets
    // expanded.
    const std::string dirs = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    writeFile(home.file(".config/user-dirs.dirs"), Bytes(dirs.begin(), dirs.end()));
    const Variable homeVariable("HOME", home.path());
    // Unset, so that the .config folder under HOME is the one consulted.
    const Variable config("XDG_CONFIG_HOME", std::nullopt);
    const struct {
        std::optional<std::string> stateHome;
        std::string expectedLog;
    } cases[] = {
        {std::nullopt, home.path() + "/.local/state/quor"},
        {"/var/state", "/var/state/quor"},
        {"var/state", home.path() + "/.local/state/quor"}, // relative: ignored
    };
    for (const auto& c : cases) {
        // Lives for one round, so each case starts from the variable's earlier state.
        const Variable state("XDG_STATE_HOME", c.stateHome);
        // A folder that does not exist cannot take files, which forces the choice of the user's
        // folders.
        const FilePlaces refused = findFilePlaces(home.file("no such folder"));
        EXPECT_TRUE(refused.perUser);
        EXPECT_EQ(refused.logFolder, c.expectedLog);
        EXPECT_EQ(refused.picturesFolder, home.path() + "/Bilder");

        // The same environment is still set, yet a scene folder that takes files wins over it.
        const FilePlaces taken = findFilePlaces(home.path());
        EXPECT_FALSE(taken.perUser);
        EXPECT_EQ(taken.logFolder, home.path());
        EXPECT_EQ(taken.picturesFolder, home.path());
    }
}

// A scene folder that takes files but whose Log.txt is anything but a regular file that is no
// link (a link to the user's start-up file, to nowhere, a folder, a FIFO): the user's folders.
TEST(FilePlaces, ASceneFolderWhoseLogIsNoPlainFileIsLeftForTheUsers) {
    TempFolder home, elsewhere;
    const Variable homeVariable("HOME", home.path());
    const Variable state("XDG_STATE_HOME", std::nullopt);
    writeFile(elsewhere.file("profile"), {});
    // Each maker puts something else at Log.txt and returns 0 on success. The first link leads to
    // a regular file and the second to nothing, so a check that followed links would take them for
    // a usable log and for a log not yet written.
    const std::function<int(const std::string&)> makers[] = {
        [&](const std::string& log) {
            return symlink(elsewhere.file("profile").c_str(), log.c_str());
        },
        [&](const std::string& log) {
            return symlink(elsewhere.file("none").c_str(), log.c_str());
        },
        [](const std::string& log) { return mkdir(log.c_str(), 0700); },
        [](const std::string& log) { return mkfifo(log.c_str(), 0600); },
    };
    for (const auto& make : makers) {
        // A fresh folder for each maker, since the name Log.txt can be taken only once.
        TempFolder scene;
        ASSERT_EQ(make(scene.file("Log.txt")), 0);
        const FilePlaces places = findFilePlaces(scene.path());
        EXPECT_TRUE(places.perUser);
        EXPECT_EQ(places.logFolder, home.path() + "/.local/state/quor");
    }
    // The counterpart: a regular Log.txt that already exists does not drive the log out of the
    // scene folder.
    TempFolder plain;
    writeFile(plain.file("Log.txt"), {});
    EXPECT_EQ(findFilePlaces(plain.path()).logFolder, plain.path());
}

} // namespace
