// Scene.txt's start pose and walking: what the lines set, what is ignored and logged, and a
// folder without the file.
#include "scene/scene_settings.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// With no file in the folder, both settings keep their unset state and no problem is reported: the
// missing file is an ordinary case.
TEST(SceneSettingsWalk, withoutTheFileTheStandardStartAndCamera) {
    TempFolder folder;
    const SceneSettingsRead read = readSceneSettings(folder.path());
    EXPECT_FALSE(read.settings.start);
    EXPECT_FALSE(read.settings.walk);
    EXPECT_TRUE(read.problems.empty());
    // Reading must not leave a file behind in the folder as a side effect.
    EXPECT_FALSE(pathExists(folder.file(sceneSettingsFile)));
}

TEST(SceneSettingsWalk, theFileGivesTheStartPoseAndWalking) {
    TempFolder folder;
    // One text covers CR LF ends, a blank line, leading and trailing blanks, and a tab between key
    // and value.
    const std::string text = "start -60.5 40 2.25 0.5 -0.125\r\n\r\n  walk\ton  \r\n";
    writeFile(folder.file(sceneSettingsFile), Bytes(text.begin(), text.end()));
    const SceneSettingsRead read = readSceneSettings(folder.path());
    // An ASSERT, because the next line dereferences the optional pose.
    ASSERT_TRUE(read.settings.start);
    const StartPose& start = *read.settings.start;
    // The five numbers are exact in binary (2.25, -0.125), so the floats can be compared without a
    // tolerance.
    EXPECT_EQ(start.position.x, -60.5f);
    EXPECT_EQ(start.position.y, 40.0f);
    EXPECT_EQ(start.position.z, 2.25f);
    EXPECT_EQ(start.yaw, 0.5f);
    EXPECT_EQ(start.pitch, -0.125f);
    EXPECT_TRUE(read.settings.walk);
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    EXPECT_FALSE(parseSceneSettings("walk on\nwalk off\n", "S").settings.walk); // the last counts
}

TEST(SceneSettingsWalk, aBadLineIsLoggedOnceAndChangesNothing) {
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
    for (const auto& c : cases) {
        const SceneSettingsRead read = parseSceneSettings(c.text, "S");
        EXPECT_FALSE(read.settings.start) << c.text;
        EXPECT_FALSE(read.settings.walk) << c.text;
        // Comparing the whole list also catches a second message for the same line.
        EXPECT_EQ(read.problems, Lines{c.problem}) << c.text;
    }
}

} // namespace
