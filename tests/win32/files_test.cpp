// The shared file code on Windows: missing data, binary reads and the log's line ends.
#include "app/log.h"
#include "platform/png_writer.h"
#include "platform/system.h"
#include "scene/geometry.h"
#include "scene/geometry_file.h"
#include "scene/texture_list.h"
#include "scene/tga_file.h"
#include "tests/win32/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Binary mode matters: in text mode the Windows runtime would turn CR LF into LF and stop at
// Ctrl-Z, and the comparisons below would measure this helper rather than the code they test. A
// file that cannot be opened gives an empty result, the same as an empty file.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
// closed before the code under test opens it.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(MissingData, aMissingTextureIsLostWithItsWindowsPath) {
    WinTempFolder temp;
    const std::string path = joinPath(temp.path(), "wall.tga");
    const TgaFileResult result = readTgaFile(path);
    EXPECT_EQ(result.kind, TgaReadResult::Kind::failure);
    EXPECT_EQ(result.logLine, "Texture Lost: " + temp.path() + "\\wall.tga");
    // One forward slash anywhere in the line would mean a path was joined or printed in the other
    // style.
    EXPECT_EQ(result.logLine.find('/'), std::string::npos);
}

TEST(TextureListFile, readFromTheFolderWithItsWindowsPathInTheLogLines) {
    WinTempFolder temp;
    // The folder has no Textures.txt yet, so this read has to fall back to the standard list; the
    // call after writeBytes reads the file.
    EXPECT_EQ(readTextureList(temp.path()).files, standardTextureList().files);
    const std::string text = "ground.tga\r\nwall.tga\r\nC:\\roof.tga\r\nbrick.tga\r\n";
    writeBytes(temp.file("Textures.txt"), Bytes(text.begin(), text.end()));
    const TextureList list = readTextureList(temp.path());
    EXPECT_EQ(list.files, (std::vector<std::string>{"ground.tga", "wall.tga", "", "brick.tga"}));
    ASSERT_EQ(list.problems.size(), 1u);
    EXPECT_EQ(list.problems[0], temp.path() + "\\Textures.txt:3: 'C:\\roof.tga' is not a plain "
                                              "file name in the scene folder; texture id 2 gets "
                                              "none");
}

TEST(MissingData, theSixGeometryFilesAreCreatedEmpty) {
    WinTempFolder temp;
    Geometry geometry;
    loadGeometry(geometry, temp.path());
    EXPECT_TRUE(geometry.vertices.empty());
    for (const char* name : {"Vertices.sng", "Normals.sng", "TexCoords.sng", "TextureId.sng",
                             "TexCoords2.sng", "Texture2Id.sng"}) {
        // readBytes gives an empty result for a missing file too, so existence has to be proven
        // first, or the emptiness check would pass with no file at all.
        const DWORD attributes = GetFileAttributesA(temp.file(name).c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
        EXPECT_TRUE(readBytes(temp.file(name)).empty()) << name;
    }
}

TEST(BinaryFiles, geometryBytesComeBackUntranslated) {
    WinTempFolder temp;
    // CR LF, a lone LF and Ctrl-Z: what a text-mode read would change or stop at.
    const Bytes bytes = {0x0D, 0x0A, 0x41, 0x1A, 0x0A, 0x0D, 0x00, 0xFF, 0x0D, 0x0A, 0x1A, 0x42};
    writeBytes(temp.file("Vertices.sng"), bytes);
    GeometryFile file(temp.file("Vertices.sng"));
    EXPECT_EQ(file.length(), std::int64_t(bytes.size()));
    // The buffer is four bytes longer than the file: the read asks for 16 and must report 12. The
    // spare bytes are dropped before the comparison.
    Bytes read(bytes.size() + 4, 0xEE);
    EXPECT_EQ(file.readInto(read.data(), read.size()), bytes.size());
    read.resize(bytes.size());
    EXPECT_EQ(read, bytes);
}

TEST(BinaryFiles, aTgaWithCrLfAndCtrlZBytesReadsWhole) {
    WinTempFolder temp;
    // A 2 x 1 24-bit picture whose pixels are 0D 0A 1A and 1A 0D 0A.
    Bytes tga(18, 0);
    // The header's sizes are 16-bit little-endian, so setting the low bytes at 12 and 14 is enough
    // and the high bytes at 13 and 15 stay 0.
    tga[2] = 2;  // uncompressed true colour
    tga[12] = 2; // width
    tga[14] = 1; // height
    tga[16] = 24;
    for (unsigned char b : {0x0D, 0x0A, 0x1A, 0x1A, 0x0D, 0x0A})
        tga.push_back(b);
    writeBytes(temp.file("wall.tga"), tga);
    const TgaFileResult result = readTgaFile(temp.file("wall.tga"));
    // Stops here when the read failed, since the next line dereferences the image.
    ASSERT_TRUE(result.image) << result.logLine;
    const TgaLayout& layout = result.image->layout;
    // Two pixels of three bytes, with no padding after the row. It is an assertion because the
    // comparison below reads six bytes through the raw pointer.
    ASSERT_EQ(layout.byteCount, 6);
    EXPECT_EQ(Bytes(result.image->pixels.get(), result.image->pixels.get() + 6),
              Bytes(tga.begin() + 18, tga.end()));
}

TEST(Log, linesEndInOneCrLf) {
    WinTempFolder temp;
    // Two separate calls show that the second line is appended, not written over the first. The
    // exact comparison would also catch a doubled CR, which a text-mode stream makes out of an
    // explicit CR LF.
    writeLog(temp.path(), "Texture Lost: C:\\quor\\wall.tga");
    writeLog(temp.path(), "second");
    const Bytes log = readBytes(temp.file("Log.txt"));
    const std::string text(log.begin(), log.end());
    EXPECT_EQ(text, "Texture Lost: C:\\quor\\wall.tga\r\nsecond\r\n");
}

TEST(Png, aWrittenPictureHasThePngSignatureAndSize) {
    WinTempFolder temp;
    const std::uint8_t rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::string error;
    ASSERT_TRUE(writePng(temp.file("shot.png"), 2, 2, rgb, error)) << error;
    const Bytes png = readBytes(temp.file("shot.png"));
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 for its length, 4 for its
    // type, 13 of data and 4 of checksum. Passing this keeps the slices below within the file.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8),
              (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    // IHDR: width 2, height 2, 8 bits per channel.
    EXPECT_EQ(Bytes(png.begin() + 16, png.begin() + 25), (Bytes{0, 0, 0, 2, 0, 0, 0, 2, 8}));
}

TEST(Png, aNewPictureNeverTakesANameThatIsTaken) {
    WinTempFolder temp;
    const std::uint8_t rgb[3] = {1, 2, 3};
    std::string error;
    EXPECT_EQ(writeNewPng(temp.file("shot.png"), 1, 1, rgb, error), NewPng::written) << error;
    const Bytes first = readBytes(temp.file("shot.png"));
    const std::uint8_t other[3] = {9, 9, 9};
    // The second picture has other pixels, so an overwrite would show up in the byte comparison
    // that follows.
    EXPECT_EQ(writeNewPng(temp.file("shot.png"), 1, 1, other, error), NewPng::nameTaken);
    EXPECT_EQ(readBytes(temp.file("shot.png")), first) << "left as it was";
    // A folder holding the name must count as taken as well, not as a failed write.
    CreateDirectoryA(temp.file("folder.png").c_str(), nullptr);
    EXPECT_EQ(writeNewPng(temp.file("folder.png"), 1, 1, rgb, error), NewPng::nameTaken);
    // With the parent folder missing no name is taken, so the result has to be the other kind,
    // with a reason in error.
    EXPECT_EQ(writeNewPng(temp.file("missing\\shot.png"), 1, 1, rgb, error), NewPng::failed);
    EXPECT_FALSE(error.empty());
}

TEST(Png, aFolderThatIsNotThereIsAFailureWithAReason) {
    WinTempFolder temp;
    const std::uint8_t rgb[3] = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(writePng(temp.file("missing\\shot.png"), 1, 1, rgb, error));
    EXPECT_FALSE(error.empty());
    // The folder exists this time, so the zero width alone has to cause the refusal.
    EXPECT_FALSE(writePng(temp.file("empty.png"), 0, 1, rgb, error));
}

} // namespace
