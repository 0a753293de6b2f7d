// The notices start-up posts: their exact texts, in the order found.
#include "app/frm_main.h"
#include "tests/scene/tga_bytes.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Texts = std::vector<std::string>;

// The form gets the folder as its constructor argument, so the scene files are looked for there
// and Log.txt is written there too. The texts are returned by value because the form is destroyed
// on return. A surface that fails to open is reported, but the load still runs.
Texts noticesAfterLoading(const std::string& folder) {
    FrmMain form(folder);
    EXPECT_TRUE(form.openSurface());
    form.loadScene();
    return form.notices().shown(GetTickCount());
}

TEST(FormNotices, AFolderWithoutGeometryOrTexturesSaysSo) {
    TempFolder temp;
    const std::string log = temp.file("Log.txt");
    // The order is part of the check: the count of lost textures is posted before the notice about
    // the geometry.
    EXPECT_EQ(noticesAfterLoading(temp.path()),
              (Texts{"4 textures could not be loaded: see " + log,
                     "no scene in " + temp.path() + ": Vertices.sng is missing or empty"}));
}

// A sparse file: its length alone is past the limit.
TEST(FormNotices, AVerticesFilePastTheLimitIsSaidToBeTooLarge) {
    TempFolder temp;
    writeFile(temp.file("Vertices.sng"), {});
    // The file has to exist first, as truncate does not create one. The 64-bit operand matters: 2
    // << 30 is 2147483648, one more than a 32-bit int holds.
    ASSERT_EQ(truncate(temp.file("Vertices.sng").c_str(), std::int64_t{2} << 30), 0);
    EXPECT_EQ(noticesAfterLoading(temp.path()).back(),
              "no scene in " + temp.path() +
                  ": Vertices.sng is too large: the viewer reads at most 96 MB (8388608 vertices)");
}

TEST(FormNotices, ATextureThatEndsEarlyIsNamedAndOneLostIsCounted) {
    TempFolder temp;
    for (const char* name : {"ground.tga", "roof.tga"})
        writeFile(temp.file(name), tgaBytes({.pixels = countingBytes(12)}));
    // Twelve bytes fill the picture that tgaBytes describes by default, so five end inside its
    // pixels. Such a texture still loads and is not counted as lost; only lightmap.tga, never
    // written here, is.
    writeFile(temp.file("wall.tga"), tgaBytes({.pixels = countingBytes(5)}));
    writeFile(temp.file("Vertices.sng"), Bytes(36, 0)); // one triangle
    EXPECT_EQ(noticesAfterLoading(temp.path()),
              (Texts{temp.file("wall.tga") +
                         " ends before its pixels do: the rest of the texture is black",
                     "1 texture could not be loaded: see " + temp.file("Log.txt")}));
    // Comparing sizes shows that the log holds one line's worth of bytes: the shortened wall.tga
    // adds none.
    EXPECT_EQ(readFile(temp.file("Log.txt")).size(),
              std::string("Texture Lost: " + temp.file("lightmap.tga") + "\r\n").size());
}

} // namespace
