// Scene.txt's settings (the lightmap's scale, the start pose, walking): parsed line by line from
// a table of keys, and read from a scene folder.
#include "scene/scene_settings.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

// The second argument, S, names the source in the log lines, followed by the line number counted
// from 1. The cases also cover a leading byte order mark, tabs, CRLF ends and a last line without
// a newline. A refused line leaves the earlier value standing: after 4, the value 02 is logged and
// the scale stays 4. Keys are case-sensitive, and a key of 100 bytes is shown as its first 40 and
// three dots.
TEST(SceneSettings, EachLineSetsItsKeyOrGivesOneLogLineAndIsIgnored) {
    const struct {
        std::string text;
        int lightmapScale;
        Lines problems;
    } cases[] = {
        {"", 1, {}},
        {"lightmap_scale 2\n", 2, {}},
        {"\xEF\xBB\xBFlightmap_scale\t4\r\n", 4, {}},
        {"\n  lightmap_scale   4  \n\n", 4, {}},
        {"lightmap_scale 1", 1, {}},
        {"lightmap_scale 4\nlightmap_scale 2\n", 2, {}}, // the last line counts
        {"lightmap_scale 3\n", 1, {"S:1: lightmap_scale needs 1, 2 or 4, not '3'; ignored"}},
        {"lightmap_scale\n", 1, {"S:1: lightmap_scale needs 1, 2 or 4, not ''; ignored"}},
        {"lightmap_scale 2 x\n", 1, {"S:1: lightmap_scale needs 1, 2 or 4, not '2 x'; ignored"}},
        {"lightmap_scale 4\nlightmap_scale 02\n",
         4,
         {"S:2: lightmap_scale needs 1, 2 or 4, not '02'; ignored"}},
        {"Lightmap_Scale 2\nbrightness 9\nlightmap_scale 2\n",
         2,
         {"S:1: unknown key 'Lightmap_Scale'; ignored", "S:2: unknown key 'brightness'; ignored"}},
        {"lightmap_scale 2\n" + std::string(100, 'k') + " 1\n",
         2,
         {"S:2: unknown key '" + std::string(40, 'k') + "...'; ignored"}},
    };
    for (const auto& c : cases) {
        const SceneSettingsRead read = parseSceneSettings(c.text, "S");
        EXPECT_EQ(read.settings.lightmapScale, c.lightmapScale) << c.text;
        // Compares the whole list, so an extra, missing or reordered log line fails as well.
        EXPECT_EQ(read.problems, c.problems) << c.text;
    }
}

TEST(SceneSettings, AFolderWithoutTheFileGetsTheDefaults) {
    TempFolder folder;
    const SceneSettingsRead missing = readSceneSettings(folder.path());
    // Compared with a default-constructed object, so this check follows the default if it changes.
    EXPECT_EQ(missing.settings.lightmapScale, SceneSettings{}.lightmapScale);
    EXPECT_TRUE(missing.problems.empty());
    EXPECT_FALSE(pathExists(folder.file(sceneSettingsFile))); // looking does not create it

    // create_directory returns true only when it made the folder, so this also confirms that the
    // name was still free. A folder in the file's place then counts as no file, without a log
    // line.
    ASSERT_TRUE(std::filesystem::create_directory(folder.file(sceneSettingsFile)));
    const SceneSettingsRead notAFile = readSceneSettings(folder.path());
    EXPECT_EQ(notAFile.settings.lightmapScale, 1);
    EXPECT_TRUE(notAFile.problems.empty());
}

TEST(SceneSettings, TheFileIsReadAndNamedInItsLogLines) {
    TempFolder folder;
    const std::string text = "lightmap_scale 4\r\ncolour red\r\n";
    writeFile(folder.file(sceneSettingsFile), Bytes(text.begin(), text.end()));
    const SceneSettingsRead read = readSceneSettings(folder.path());
    EXPECT_EQ(read.settings.lightmapScale, 4);
    // Read from disk, the prefix is the full path instead of a short name. The good first line
    // logs nothing, yet it counts towards the line number 2.
    EXPECT_EQ(read.problems,
              (Lines{folder.file(sceneSettingsFile) + ":2: unknown key 'colour'; ignored"}));
}

// Covers the two settings the earlier defaults test leaves out: an unset start means no pose was
// given, and walking is off.
TEST(SceneSettings, WithoutTheFileTheStandardStartAndCamera) {
    TempFolder folder;
    const SceneSettingsRead read = readSceneSettings(folder.path());
    EXPECT_FALSE(read.settings.start);
    EXPECT_FALSE(read.settings.walk);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_FALSE(pathExists(folder.file(sceneSettingsFile)));
}

TEST(SceneSettings, TheFileGivesTheStartPoseAndWalking) {
    TempFolder folder;
    // The values are exact in binary, so they can be compared with EXPECT_EQ. The blank CRLF line,
    // the tab and the spaces around the walk line must not produce log lines.
    const std::string text = "start -60.5 40 2.25 0.5 -0.125\r\n\r\n  walk\ton  \r\n";
    writeFile(folder.file(sceneSettingsFile), Bytes(text.begin(), text.end()));
    const SceneSettingsRead read = readSceneSettings(folder.path());
    // Has to stop the test when no pose was read, because the next line dereferences the optional.
    ASSERT_TRUE(read.settings.start);
    const StartPose& start = *read.settings.start;
    EXPECT_EQ(start.position.x, -60.5f);
    EXPECT_EQ(start.position.y, 40.0f);
    EXPECT_EQ(start.position.z, 2.25f);
    EXPECT_EQ(start.yaw, 0.5f);
    EXPECT_EQ(start.pitch, -0.125f);
    EXPECT_TRUE(read.settings.walk);
    // front() is evaluated only if the check fails, and then the list has at least one entry.
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    EXPECT_FALSE(parseSceneSettings("walk on\nwalk off\n", "S").settings.walk); // the last counts
}

TEST(SceneSettings, ABadStartOrWalkLineIsLoggedOnceAndChangesNothing) {
    // The shared beginning of the start messages; each case adds the refused value and the closing
    // quote.
    const std::string start = "start needs five numbers, X Y Z YAW PITCH, not '";
    const struct {
        const char* text;
        std::string problem;
    } cases[] = {
        {"fly on\n", "S:1: unknown key 'fly'; ignored"},
        {"\nWalk on", "S:2: unknown key 'Walk'; ignored"},
        {"walk yes\n", "S:1: walk needs on or off, not 'yes'; ignored"},
        {"walk\n", "S:1: walk needs on or off, not ''; ignored"},
        {"start 1 2 3 4\n", "S:1: " + start + "1 2 3 4'; ignored"},
        {"start 1 2 3 4 5 6\n", "S:1: " + start + "1 2 3 4 5 6'; ignored"},
        {"start 1 2 3 4 5x\n", "S:1: " + start + "1 2 3 4 5x'; ignored"},
        {"start 1 2 3 4 inf\n", "S:1: " + start + "1 2 3 4 inf'; ignored"},
        {"start 1 2 3 4 1e39\n", "S:1: " + start + "1 2 3 4 1e39'; ignored"},
        {"start 1,5 2 3 4 5\n", "S:1: " + start + "1,5 2 3 4 5'; ignored"},
        {"walk 0123456789012345678901234567890123456789012345678901234567890123456789\n",
         "S:1: walk needs on or off, not '0123456789012345678901234567890123456789...'; ignored"},
    };
    // A start line counts whole or not at all: four or six numbers, a trailing x, a decimal comma,
    // inf, and 1e39, which is beyond the largest float of about 3.4e38, all leave the pose unset.
    // The blank line before Walk is counted, hence S:2.
    for (const auto& c : cases) {
        const SceneSettingsRead read = parseSceneSettings(c.text, "S");
        EXPECT_FALSE(read.settings.start) << c.text;
        EXPECT_FALSE(read.settings.walk) << c.text;
        // A list of one, so a bad line may not be reported twice, for instance once for each bad
        // number.
        EXPECT_EQ(read.problems, Lines{c.problem}) << c.text;
    }
}

} // namespace
