// The command line: which arguments ask for what, and what each answer prints.
#include "app/command_line.h"
#include "platform/user_folders.h"

#include "scene/file_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// Puts a program name in front, as main receives it, so that the cases list only the arguments
// after it.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quor");
    return parseCommandLine(int(args.size()), args.data());
}

TEST(CommandLine, argumentsChooseTheAction) {
    struct Case {
        std::vector<const char*> args;
        Action action;
        const char* unknown;
        std::optional<std::string> folder;
    };
    // The cases fix which argument wins. An unknown option beats an earlier --help or folder,
    // while --help after a folder keeps the folder. After "--" a leading dash no longer makes an
    // option. An empty argument is a folder that was given, with an empty name, not a missing one.
    // A second folder leaves sceneFolder unset.
    const Case cases[] = {
        {{}, Action::view, "", {}},
        {{"--help"}, Action::help, "", {}},
        {{"-h"}, Action::help, "", {}},
        {{"/?"}, Action::help, "", {}},
        {{"--version"}, Action::version, "", {}},
        {{"--verbose"}, Action::unknown, "--verbose", {}},
        {{"-"}, Action::unknown, "-", {}},
        {{"--help", "--bogus"}, Action::unknown, "--bogus", {}},
        {{"--HELP"}, Action::unknown, "--HELP", {}},
        {{"scenes/mine"}, Action::view, "", "scenes/mine"},
        {{"C:\\scenes\\mine"}, Action::view, "", "C:\\scenes\\mine"},
        {{""}, Action::view, "", ""},
        {{"mine", "--help"}, Action::help, "", "mine"},
        {{"--", "-odd"}, Action::view, "", "-odd"},
        {{"--", "--help"}, Action::view, "", "--help"},
        {{"a", "b"}, Action::secondFolder, "b", {}},
        {{"a", "--bogus"}, Action::unknown, "--bogus", {}},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        // back() must not be called on an empty vector, which the first case has.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
        EXPECT_EQ(line.action, c.action);
        // This field also carries the second folder's name, "b" in the case of two folders.
        EXPECT_EQ(line.unknownArgument, c.unknown);
        EXPECT_EQ(line.sceneFolder, c.folder);
    }
}

TEST(CommandLine, theArgumentIsASceneFolderOrAModelFile) {
    // The folder must be the one that holds this source file, because the file itself stands in
    // for a model below.
    const std::string here = QUOR_TEST_DATA; // this test's own source folder
    const std::string file = here + "/command_line_test.cpp";
    const std::string missing = here + "/no such folder";
    const auto nothing = [](const std::string& path) {
        return "quor: '" + path + "' does not exist: neither a scene folder nor a model file";
    };
    // Any existing file passes as a model here, whatever its extension: this one ends in .cpp. A
    // path beneath a regular file does not exist, and neither does the empty path, though giving
    // no argument at all is no problem.
    const struct {
        std::optional<std::string> argument;
        std::string problem;
        std::optional<std::string> model;
    } cases[] = {
        {{}, "", {}},
        {here, "", {}},
        {here + "/", "", {}},
        {missing, nothing(missing), {}},
        {"", nothing(""), {}},
        {file, "", file},
        {file + "/x", nothing(file + "/x"), {}},
    };
    for (const auto& c : cases) {
        CommandLine line;
        // Set directly, without parse, so that only the look at the disk is tested.
        line.sceneFolder = c.argument;
        SCOPED_TRACE(c.argument.value_or("(none)"));
        EXPECT_EQ(sceneFolderProblem(line), c.problem);
        EXPECT_EQ(modelFile(line), c.model);
    }
}

// What answerCommandLine writes to each stream, and its status.
struct Answer {
    int status;
    std::string out, err;
};

std::string contents(std::FILE* file) {
    // The stream was just written to; C requires a repositioning or a flush before it may be read.
    std::rewind(file);
    std::string text;
    // c is an int so that EOF stays distinct from a byte of 255.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    return text;
}

// Temporary files stand in for standard output and standard error, so each can be compared on its
// own. They must be read before fclose, which deletes them. The program's folder is a fixed text,
// so the expected usage does not depend on where the test runs.
Answer answer(const CommandLine& line) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = answerCommandLine(line, "/opt/quor", out, err);
    Answer a{status, contents(out), contents(err)};
    std::fclose(out);
    std::fclose(err);
    return a;
}

TEST(CommandLine, helpNamesTheKeysTheMenuTheDataFolderTheLogAndModelFiles) {
    const Answer a = answer({Action::help, "", {}});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.err, "");
    // This shows only that the usage text is what gets printed; the searches below check what it
    // says.
    EXPECT_EQ(a.out, usageText("/opt/quor"));
    // rfind from position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(a.out.rfind("Usage: quor ", 0), 0u);
    for (const char* part : {"Usage: quor [DIR | FILE] ", "quor-bake", "status 1", "Dropping",
                             "2 GiB", "Escape", "Q, Z", "keypad -", "Lighting", "Wireframe",
                             "lightmap.tga", "read from DIR", "program's folder, /opt/quor.\n",
                             "Textures.txt", "lightmap_scale 2", "Log.txt", "--version"})
        EXPECT_NE(a.out.find(part), std::string::npos) << part;
    for (const char* name : sceneFiles)
        EXPECT_NE(a.out.find(name), std::string::npos) << name;
    // The cache folder depends on the user, so the expected text is asked for rather than written
    // out.
    EXPECT_NE(a.out.find(userCacheFolder()), std::string::npos);
}

TEST(CommandLine, versionIsOneLine) {
    const Answer a = answer({Action::version, "", {}});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, std::string("quor ") + QUOR_VERSION + "\n");
    EXPECT_EQ(a.err, "");
}

// Usage that was asked for goes to standard output with status 0; usage after a mistake goes to
// standard error, behind a line naming the argument, and leaves standard output empty.
TEST(CommandLine, anUnknownOptionGetsTheUsageOnStandardErrorAndStatus2) {
    const Answer a = answer({Action::unknown, "--bogus", {}});
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "quor: unknown option '--bogus'\n" + usageText("/opt/quor"));
}

TEST(CommandLine, aSecondFolderGetsTheUsageOnStandardErrorAndStatus2) {
    const Answer a = answer({Action::secondFolder, "b", {}});
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err,
              "quor: one scene folder or model file only, not also 'b'\n" + usageText("/opt/quor"));
}

TEST(CommandLine, theViewerItselfPrintsNothing) {
    const Answer a = answer({Action::view, "", "mine"});
    EXPECT_EQ(a.status, 0);
    // The joined text is empty only if both streams are.
    EXPECT_EQ(a.out + a.err, "");
}

} // namespace
