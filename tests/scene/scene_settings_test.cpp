// Scene.txt's settings: parsed line by line from a table of keys, and read from a scene folder.
#include "scene/scene_settings.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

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
        EXPECT_EQ(read.problems, c.problems) << c.text;
    }
}

TEST(SceneSettings, AFolderWithoutTheFileGetsTheDefaults) {
    TempFolder folder;
    const SceneSettingsRead missing = readSceneSettings(folder.path());
    EXPECT_EQ(missing.settings.lightmapScale, SceneSettings{}.lightmapScale);
    EXPECT_TRUE(missing.problems.empty());
    EXPECT_FALSE(pathExists(folder.file(sceneSettingsFile))); // looking does not create it

    ASSERT_TRUE(std::filesystem::create_directory(folder.file(sceneSettingsFile)));
    const SceneSettingsRead notAFile = readSceneSettings(folder.path());
    EXPECT_EQ(notAFile.settings.lightmapScale, 1);
    EXPECT_TRUE(notAFile.problems.empty());
}

TEST(SceneSettings, TheFileIsReadAndNamedInItsLogLines) {
    TempFolder folder;
    const std::string text = "lightmap_scale 4\r\nstart somewhere\r\n";
    writeFile(folder.file(sceneSettingsFile), Bytes(text.begin(), text.end()));
    const SceneSettingsRead read = readSceneSettings(folder.path());
    EXPECT_EQ(read.settings.lightmapScale, 4);
    EXPECT_EQ(read.problems,
              (Lines{folder.file(sceneSettingsFile) + ":2: unknown key 'start'; ignored"}));
}

} // namespace
