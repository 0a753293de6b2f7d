// The scene's file code on Windows: missing data and binary reads.
#include "platform/system.h"
#include "platform/winapi.h"
#include "scene/file_names.h"
#include "scene/geometry.h"
#include "scene/geometry_file.h"
#include "scene/texture_list.h"
#include "scene/tga_file.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

// The texture is never written, so the read must fail, and the log line must give the path with
// backslashes throughout.
TEST(MissingData, aMissingTextureIsLostWithItsWindowsPath) {
    TempFolder temp;
    const std::string path = joinPath(temp.path(), "wall.tga");
    const TgaFileResult result = readTgaFile(path);
    EXPECT_EQ(result.kind, TgaReadResult::Kind::failure);
    EXPECT_EQ(result.logLine, "Texture Lost: " + temp.path() + "\\wall.tga");
    EXPECT_EQ(result.logLine.find('/'), std::string::npos);
}

// The order matters: the first read happens before Textures.txt exists and must give the standard
// list, the second one finds the file.
TEST(TextureListFile, readFromTheFolderWithItsWindowsPathInTheLogLines) {
    TempFolder temp;
    EXPECT_EQ(readTextureList(temp.path()).files, standardTextureList().files);
    const std::string text = "ground.tga\r\nwall.tga\r\nC:\\roof.tga\r\nbrick.tga\r\n";
    writeFile(temp.file("Textures.txt"), Bytes(text.begin(), text.end()));
    const TextureList list = readTextureList(temp.path());
    EXPECT_EQ(list.files, (std::vector<std::string>{"ground.tga", "wall.tga", "", "brick.tga"}));
    ASSERT_EQ(list.problems.size(), 1u);
    EXPECT_EQ(list.problems[0], temp.path() + "\\Textures.txt:3: 'C:\\roof.tga' is not a plain "
                                              "file name in the scene folder; texture id 2 gets "
                                              "none");
}

// A folder with none of the geometry files loads successfully as an empty scene. The loop then
// asks Windows for each name, since an open that creates missing files would leave empty ones
// behind.
TEST(MissingData, theSixGeometryFilesAreReadAsEmptyAndNotMade) {
    TempFolder temp;
    Geometry geometry;
    EXPECT_EQ(loadGeometry(geometry, temp.path()), GeometryRead::read);
    EXPECT_TRUE(geometry.vertices.empty());
    for (const char* name : geometryFiles)
        EXPECT_EQ(GetFileAttributesA(temp.file(name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
}

// A sparse file of 2 GB: its length is read in full (64 bits), and it is past the limit.
TEST(LargeData, aTwoGigabyteVerticesFileIsTooLarge) {
    TempFolder temp;
    // Share mode 0 keeps every other open out until the handle is closed, so CloseHandle must come
    // before GeometryFile opens the same path.
    const HANDLE file = CreateFileA(temp.file("Vertices.sng").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    // The shift is done in 64 bits: 2 << 30 is 2147483648, one more than a signed 32-bit value
    // holds.
    end.QuadPart = LONGLONG{2} << 30;
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    // Moving the file pointer alone changes no length; this call sets the file's end at the
    // pointer without any data being written.
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
    EXPECT_EQ(GeometryFile(temp.file("Vertices.sng")).length(), end.QuadPart);
    Geometry geometry;
    EXPECT_EQ(loadGeometry(geometry, temp.path()), GeometryRead::tooLarge);
    // The refusal must come before the geometry takes on a vertex count from the file's length.
    EXPECT_EQ(geometry.vertexCount, 0);
}

TEST(BinaryFiles, geometryBytesComeBackUntranslated) {
    TempFolder temp;
    // CR LF, a lone LF and Ctrl-Z: what a text-mode read would change or stop at.
    const Bytes bytes = {0x0D, 0x0A, 0x41, 0x1A, 0x0A, 0x0D, 0x00, 0xFF, 0x0D, 0x0A, 0x1A, 0x42};
    writeFile(temp.file("Vertices.sng"), bytes);
    GeometryFile file(temp.file("Vertices.sng"));
    EXPECT_EQ(file.length(), std::int64_t(bytes.size()));
    // The buffer asks for 16 bytes of a 12-byte file, so the count returned must be what was
    // really read. The filler 0xEE beyond it is cut off before the comparison.
    Bytes read(bytes.size() + 4, 0xEE);
    EXPECT_EQ(file.readInto(read.data(), read.size()), bytes.size());
    read.resize(bytes.size());
    EXPECT_EQ(read, bytes);
}

// The header's other bytes stay zero, including the high bytes of width and height. The expected
// size is 2 x 1 x 3 = 6 bytes, and the pixels must come back in the order they have in the file.
TEST(BinaryFiles, aTgaWithCrLfAndCtrlZBytesReadsWhole) {
    TempFolder temp;
    // A 2 x 1 24-bit picture whose pixels are 0D 0A 1A and 1A 0D 0A.
    Bytes tga(18, 0);
    tga[2] = 2;  // uncompressed true colour
    tga[12] = 2; // width
    tga[14] = 1; // height
    tga[16] = 24;
    for (unsigned char b : {0x0D, 0x0A, 0x1A, 0x1A, 0x0D, 0x0A})
        tga.push_back(b);
    writeFile(temp.file("wall.tga"), tga);
    const TgaFileResult result = readTgaFile(temp.file("wall.tga"));
    ASSERT_TRUE(result.image) << result.logLine;
    const TgaLayout& layout = result.image->layout;
    // An ASSERT, because the next check reads six bytes through the bare pixel pointer.
    ASSERT_EQ(layout.byteCount, 6);
    EXPECT_EQ(Bytes(result.image->pixels.get(), result.image->pixels.get() + 6),
              Bytes(tga.begin() + 18, tga.end()));
}

} // namespace
