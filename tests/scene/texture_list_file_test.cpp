// Textures.txt read from a scene folder: present, missing, not a file, longer than any list.
#include "scene/texture_list.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

using Names = std::vector<std::string>;

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(TextureListFile, withoutTheFileTheStandardThreeAreRead) {
    TempFolder folder;
    const TextureList list = readTextureList(folder.path());
    EXPECT_EQ(list.files, standardTextureList().files);
    EXPECT_TRUE(list.problems.empty());
    EXPECT_FALSE(pathExists(folder.file("Textures.txt"))); // looking does not create it
}

TEST(TextureListFile, aFolderOfThatNameCountsAsNoFile) {
    TempFolder folder;
    // The path now exists but is no regular file, so a bare existence check would not be enough to
    // pass here.
    ASSERT_EQ(mkdir(folder.file("Textures.txt").c_str(), 0755), 0);
    EXPECT_EQ(readTextureList(folder.path()).files, standardTextureList().files);
}

TEST(TextureListFile, theFileGivesTheIdsAndNamesItselfInTheLogLines) {
    TempFolder folder;
    writeFile(folder.file("Textures.txt"), text("ground.tga\r\nwall.tga\r\n..\\roof.tga\r\n"));
    const TextureList list = readTextureList(folder.path());
    EXPECT_EQ(list.files, (Names{"ground.tga", "wall.tga", ""}));
    EXPECT_EQ(list.problems,
              (Names{folder.file("Textures.txt") + ":3: '..\\roof.tga' is not a plain file name "
                                                   "in the scene folder; texture id 2 gets none"}));
    // The first read has already happened, so the second one is compared against a settled
    // descriptor list.
    const auto before = openDescriptors();
    readTextureList(folder.path());
    EXPECT_EQ(openDescriptors(), before); // closed again
}

TEST(TextureListFile, anEmptyFileNamesNoTexture) {
    TempFolder folder;
    // A file that is present but empty does not fall back to the standard names; it gives an empty
    // list and one problem.
    writeFile(folder.file("Textures.txt"), {});
    const TextureList list = readTextureList(folder.path());
    EXPECT_TRUE(list.files.empty());
    EXPECT_EQ(list.problems, (Names{folder.file("Textures.txt") + ": names no texture"}));
}

TEST(TextureListFile, aHugeFileIsReadOnlyAsFarAsAListCanGo) {
    TempFolder folder;
    std::string huge;
    // The names run from n0.tga to n19999.tga, 208890 bytes in total. Counting starts at 0, so the
    // 256th and last name kept is n255.tga.
    for (int k = 0; k < 20000; ++k)
        huge += "n" + std::to_string(k) + ".tga\n";
    writeFile(folder.file("Textures.txt"), text(huge));
    const TextureList list = readTextureList(folder.path());
    ASSERT_EQ(list.files.size(), maxBaseTextures);
    EXPECT_EQ(list.files.back(), "n255.tga");
    EXPECT_EQ(list.problems, (Names{folder.file("Textures.txt") +
                                    ": more than 256 lines; line 257 and those after it are "
                                    "not read"}));
}

TEST(TextureListFile, oneEndlessLineIsRefusedWithoutEchoingIt) {
    TempFolder folder;
    // The second line is 1048576 characters with no line end. It still takes texture id 1, with an
    // empty name, and adds one problem; the unread rest adds the other.
    writeFile(folder.file("Textures.txt"), text("a.tga\n" + std::string(1 << 20, 'x')));
    const TextureList list = readTextureList(folder.path());
    EXPECT_EQ(list.files, (Names{"a.tga", ""}));
    ASSERT_EQ(list.problems.size(), 2u);
    // The limit leaves room for the folder's path, which is part of the log line, but not for the
    // long name.
    for (const std::string& line : list.problems)
        EXPECT_LT(line.size(), 200u);
    EXPECT_NE(list.problems[1].find("the rest is not read"), std::string::npos);
}

} // namespace
