// Textures.txt's text: which lines give which texture ids, and the log lines for the rest.
#include "scene/texture_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Makes the input that names() describes: lines(2) is "t0.tga\nt1.tga\n" and names(2) is
// {"t0.tga", "t1.tga"}. The end parameter lets the same list be written with CR LF.
std::string lines(int count, const std::string& end = "\n") {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += "t" + std::to_string(k) + ".tga" + end;
    return text;
}

Names names(int count) {
    Names list;
    for (int k = 0; k < count; ++k)
        list.push_back("t" + std::to_string(k) + ".tga");
    return list;
}

TEST(TextureList, theStandardListIsTheThreeFilesInTheirOrder) {
    // The order matters because a name's position is its texture id: wall.tga is 0, ground.tga 1
    // and roof.tga 2.
    const TextureList list = standardTextureList();
    EXPECT_EQ(list.files, (Names{"wall.tga", "ground.tga", "roof.tga"}));
    EXPECT_TRUE(list.problems.empty());
}

TEST(TextureList, linesGiveTheIdsAndEveryOtherLineIsNamedInTheLog) {
    // Only a label for the log lines: the text is passed in directly, so no such file has to
    // exist.
    const std::string p = "/s/Textures.txt";
    const struct Case {
        const char* what;
        std::string text;
        Names files;
        Names problems;
    } cases[] = {
        {"LF",
         "ground.tga\nwall.tga\nroof.tga\nbrick.tga\n",
         {"ground.tga", "wall.tga", "roof.tga", "brick.tga"},
         {}},
        {"CRLF", "a.tga\r\nb.tga\r\n", {"a.tga", "b.tga"}, {}},
        {"no line end at the end", "a.tga\nb.tga", {"a.tga", "b.tga"}, {}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a.tga\r\n",
         {"a.tga"},
         {}},
        {"names kept as written",
         "My Wall (2).TGA\nd\xC3\xA9j\xC3\xA0.tga\n.tga\n",
         {"My Wall (2).TGA", "d\xC3\xA9j\xC3\xA0.tga", ".tga"},
         {}},
        {"empty file", "", {}, {p + ": names no texture"}},
        {"only a byte-order mark", "\xEF\xBB\xBF", {}, {p + ": names no texture"}},
        {"empty line",
         "a.tga\n\r\nc.tga\n",
         {"a.tga", "", "c.tga"},
         {p + ":2: no file name; texture id 1 gets none"}},
        {"blank lines at the end", "a.tga\r\n\r\n\n", {"a.tga"}, {}},
        {"line ends alone", "\r\n\n", {}, {p + ": names no texture"}},
        {"a blank line first",
         "\nb.tga\n",
         {"", "b.tga"},
         {p + ":1: no file name; texture id 0 gets none"}},
        {"folder",
         "a.tga\nsub/b.tga\nc.tga\n",
         {"a.tga", "", "c.tga"},
         {p + ":2: 'sub/b.tga' is not a plain file name in the scene folder; texture id 1 gets "
              "none"}},
        {"parent",
         "../wall.tga\n",
         {""},
         {p + ":1: '../wall.tga' is not a plain file name in the scene folder; texture id 0 gets "
              "none"}},
        {"absolute",
         "/etc/passwd\n",
         {""},
         {p + ":1: '/etc/passwd' is not a plain file name in the scene folder; texture id 0 gets "
              "none"}},
        {"drive",
         "C:wall.tga\r\nD:\\x.tga\r\n",
         {"", ""},
         {p + ":1: 'C:wall.tga' is not a plain file name in the scene folder; texture id 0 gets "
              "none",
          p + ":2: 'D:\\x.tga' is not a plain file name in the scene folder; texture id 1 gets "
              "none"}},
        {"control bytes shown escaped",
         std::string("a\x1b[2Jb.tga\nc\0d.tga\n", 18),
         {"", ""},
         {p + ":1: 'a\\x1B[2Jb.tga' is not a plain file name in the scene folder; texture id 0 "
              "gets none",
          p + ":2: 'c\\x00d.tga' is not a plain file name in the scene folder; texture id 1 gets "
              "none"}},
        {"too long",
         std::string(256, 'x') + "\nb.tga\n",
         {"", "b.tga"},
         {p + ":1: a file name longer than 255 bytes; texture id 0 gets none"}},
        {"256 lines", lines(256), names(256), {}},
        {"257 lines",
         lines(257, "\r\n"),
         names(256),
         {p + ": more than 256 lines; line 257 and those after it are not read"}},
        {"300 lines",
         lines(300),
         names(256),
         {p + ": more than 256 lines; line 257 and those after it are not read"}},
        {"256 lines and a blank one", lines(256) + "\n", names(256), {}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since the checks below are shared by the
        // whole table.
        SCOPED_TRACE(c.what);
        // The last argument says that the text is the complete file; the next test passes false
        // for text cut from a longer one.
        const TextureList list = parseTextureList(c.text, p, true);
        EXPECT_EQ(list.files, c.files);
        EXPECT_EQ(list.problems, c.problems);
        EXPECT_LE(list.files.size(), maxBaseTextures);
    }
}

TEST(TextureList, theStartOfALargerFileSaysTheRestIsNotRead) {
    const std::string p = "Textures.txt";
    TextureList list = parseTextureList("a.tga\nb.tga\n" + std::string(300, 'x'), p, false);
    EXPECT_EQ(list.files, (Names{"a.tga", "b.tga", ""}));
    EXPECT_EQ(list.problems,
              (Names{p + ":3: a file name longer than 255 bytes; texture id 2 gets none",
                     p + ": longer than any list of 256 names; the rest is not read"}));
    list = parseTextureList(lines(300), p, false);
    EXPECT_EQ(list.files, names(256));
    EXPECT_EQ(list.problems,
              (Names{p + ": more than 256 lines; line 257 and those after it are not read"}));
}

TEST(PlainFileName, onlyANameInTheFolderItselfOnBothSystems) {
    // Names must work on Windows as well as on Linux, so device names are refused in either letter
    // case and with an extension: "con.tga" and "PRN.x.tga" fail on the part before the first dot,
    // and "aux .tga" fails despite the space. The whole part has to match, so "CONSOLE.tga" and
    // "COM10.tga" pass. Dots are refused as a complete name or at the end, but "..tga" is an
    // ordinary name.
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"wall.tga", true},
        {"a b.tga", true},
        {"x", true},
        {"..tga", true},
        {"CONSOLE.tga", true},
        {"COM10.tga", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b.tga", false},
        {"a\\b.tga", false},
        {"/wall.tga", false},
        {"\\\\srv\\x.tga", false},
        {"C:wall.tga", false},
        {"c:\\w.tga", false},
        {"a*.tga", false},
        {"a?.tga", false},
        {"\"a\".tga", false},
        {"<a>.tga", false},
        {"a|b.tga", false},
        {"a\tb.tga", false},
        {"a\x7f.tga", false},
        {" wall.tga", false},
        {"wall.tga ", false},
        {"wall.tga.", false},
        {"CON", false},
        {"con.tga", false},
        {"Nul.tga", false},
        {"aux .tga", false},
        {"COM1.tga", false},
        {"lpt9", false},
        {"PRN.x.tga", false},
        {"CONOUT$", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainFileName(c.name), c.plain) << "'" << c.name << "'";
    // The limit is inclusive: 255 bytes pass and 256 do not, the same boundary as in the "too
    // long" case of the list.
    EXPECT_TRUE(isPlainFileName(std::string(255, 'n')));
    EXPECT_FALSE(isPlainFileName(std::string(256, 'n')));
}

} // namespace
