// Scene.txt: the keys it sets, what it ignores and says so, and a folder without it.
#include "scene/scene_settings.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(SceneSettings, withoutTheFileEverySettingIsTheStandardScenes) {
    TempFolder folder;
    const SceneSettings settings = readSceneSettings(folder.path());
    EXPECT_FALSE(settings.start);
    EXPECT_FALSE(settings.walk);
    EXPECT_TRUE(settings.problems.empty());
    EXPECT_FALSE(pathExists(folder.file(sceneSettingsFile)));
}

TEST(SceneSettings, theFileGivesTheStartPoseAndWalking) {
    TempFolder folder;
    const std::string text = "# made by the baker\r\nstart -60.5 40 2.25 0.5 -0.125\r\n\r\n"
                             "  walk\ton  \r\n";
    writeFile(folder.file(sceneSettingsFile), Bytes(text.begin(), text.end()));
    const SceneSettings settings = readSceneSettings(folder.path());
    ASSERT_TRUE(settings.start);
    EXPECT_EQ(settings.start->position.x, -60.5f);
    EXPECT_EQ(settings.start->position.y, 40.0f);
    EXPECT_EQ(settings.start->position.z, 2.25f);
    EXPECT_EQ(settings.start->yaw, 0.5f);
    EXPECT_EQ(settings.start->pitch, -0.125f);
    EXPECT_TRUE(settings.walk);
    EXPECT_TRUE(settings.problems.empty()) << settings.problems.front();
}

TEST(SceneSettings, aLaterLineWins) {
    EXPECT_FALSE(parseSceneSettings("walk on\nwalk off\n", "S").walk);
}

struct Ignored {
    const char* text;
    const char* problem;
};

class SceneSettingsIgnore : public testing::TestWithParam<Ignored> {};

TEST_P(SceneSettingsIgnore, aBadLineIsLoggedOnceAndChangesNothing) {
    const SceneSettings settings = parseSceneSettings(GetParam().text, "dir/Scene.txt");
    EXPECT_FALSE(settings.start);
    EXPECT_FALSE(settings.walk);
    EXPECT_EQ(settings.problems, Lines{GetParam().problem});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SceneSettingsIgnore,
    testing::Values(
        Ignored{"fly on\n", "dir/Scene.txt:1: unknown key 'fly', ignored"},
        Ignored{"\nWalk on", "dir/Scene.txt:2: unknown key 'Walk', ignored"},
        Ignored{"walk yes\n", "dir/Scene.txt:1: bad value 'yes' for walk, ignored"},
        Ignored{"walk\n", "dir/Scene.txt:1: bad value '' for walk, ignored"},
        Ignored{"start 1 2 3 4\n", "dir/Scene.txt:1: bad value '1 2 3 4' for start, ignored"},
        Ignored{"start 1 2 3 4 5 6\n",
                "dir/Scene.txt:1: bad value '1 2 3 4 5 6' for start, ignored"},
        Ignored{"start 1 2 3 4 5x\n", "dir/Scene.txt:1: bad value '1 2 3 4 5x' for start, ignored"},
        Ignored{"start 1 2 3 4 inf\n",
                "dir/Scene.txt:1: bad value '1 2 3 4 inf' for start, ignored"},
        Ignored{"start 1,5 2 3 4 5\n",
                "dir/Scene.txt:1: bad value '1,5 2 3 4 5' for start, ignored"},
        Ignored{"walk 0123456789012345678901234567890123456789012345678901234567890123456789\n",
                "dir/Scene.txt:1: bad value "
                "'012345678901234567890123456789012345678901234567890123456789...' for walk, "
                "ignored"}));

TEST(SceneSettings, aFileLongerThanAnySettingsIsIgnored) {
    TempFolder folder;
    const std::string text = "walk on\n" + std::string(1 << 17, '#');
    writeFile(folder.file(sceneSettingsFile), Bytes(text.begin(), text.end()));
    const SceneSettings settings = readSceneSettings(folder.path());
    EXPECT_FALSE(settings.walk);
    ASSERT_EQ(settings.problems.size(), 1u);
    EXPECT_NE(settings.problems[0].find("longer than"), std::string::npos);
}

} // namespace
