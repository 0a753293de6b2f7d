/*
 * Tests TGA loading from the inside out: parseTgaHeader turns bytes into fields, layoutTga decides
 * from those fields whether the pixels can be held, decodeTga produces an image from bytes in
 * memory, and readTgaFile starts from a path and adds the log line. A result is an image, a
 * failure with a description, or a type that is not taken, which stays silent. Inputs come from
 * tgaBytes, whose defaults describe a 2 x 2 image of type 2 with 24 bits, so 12 pixel bytes are
 * expected unless a test says otherwise.
 */
#include "scene/tga_file.h"
#include "scene/tga_image.h"
#include "tests/scene/tga_bytes.h"
#include "tests/support/open_descriptors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// A failed allocation returns null under the address sanitizer too, as it does without it.
extern "C" const char* __asan_default_options() {
    // The sanitizer's runtime looks this function up by name at startup, so the name and C linkage
    // must stay as they are. Without the option, the allocation failure test would end the process
    // instead of getting null.
    return "allocator_may_return_null=1";
}

namespace {

using Kind = TgaReadResult::Kind;

Bytes pixelsOf(const TgaImage& image) {
    // The pixels are a bare array whose length is known only from layout.byteCount; as Bytes they
    // can be compared and printed.
    return Bytes(image.pixels.get(), image.pixels.get() + image.layout.byteCount);
}

TgaReadResult decode(const TgaFields& fields) {
    return decodeTga(tgaBytes(fields));
}

// The process's address space in use, from /proc/self/status.
rlim_t addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string key;
    // Reading word by word splits "VmSize:" from its number. The number is in units of 1024 bytes,
    // hence the multiplication.
    while (status >> key) {
        if (key == "VmSize:") {
            rlim_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

} // namespace

TEST(TgaHeader, ReadsSizesAsSigned16BitAndShortHeadersAsZero) {
    // 40000 is 0x9C40, stored as the bytes 0x40 and 0x9C. Read back as a signed 16-bit value it is
    // 40000 - 65536 = -25536, while 300 fits and is unchanged.
    const TgaHeader h = parseTgaHeader(tgaBytes({.imageType = 3,
                                                 .width = 40000,
                                                 .height = 300,
                                                 .depth = 32,
                                                 .descriptor = 0x28,
                                                 .id = {9, 9}}));
    EXPECT_EQ(h.idLength, 2);
    EXPECT_EQ(h.imageType, 3);
    EXPECT_EQ(h.width, -25536);
    EXPECT_EQ(h.height, 300);
    EXPECT_EQ(h.pixelDepth, 32);
    EXPECT_EQ(h.descriptor, 0x28);

    // Fourteen bytes end just after the width, 4 + 1 * 256 = 260. The height and depth lie beyond
    // the end and read as zero.
    const Bytes shortHeader = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1};
    const TgaHeader s = parseTgaHeader(shortHeader);
    EXPECT_EQ(s.imageType, 2);
    EXPECT_EQ(s.width, 260);
    EXPECT_EQ(s.height, 0);
    EXPECT_EQ(s.pixelDepth, 0);
}

TEST(TgaHeader, BytesPerPixelIsDepthOverEightRoundedHalfToEven) {
    // Halves go to the even neighbour: 4 / 8 = 0.5 gives 0, 12 / 8 = 1.5 gives 2, 20 / 8 = 2.5
    // gives 2 and 28 / 8 = 3.5 gives 4. Other values go to the nearest: 255 / 8 = 31.875 gives 32.
    const struct {
        int depth, bytes;
    } cases[] = {{24, 3}, {32, 4}, {8, 1},  {0, 0},  {3, 0},  {4, 0},  {5, 1},   {12, 2},
                 {15, 2}, {16, 2}, {20, 2}, {27, 3}, {28, 4}, {36, 4}, {255, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(bytesPerPixelForDepth(std::uint8_t(c.depth)), c.bytes) << c.depth << " bits";
}

TEST(TgaLayout, TakesTwentyFourAndThirtyTwoBitImagesOfPositiveSize) {
    // The last two rows sit at the edge of a signed 32-bit count, 2147483647. 32767 x 21846 x 3 is
    // 2147483646, one below it; at 4 bytes per pixel, one more row of 32767 would go past it.
    const struct {
        std::int32_t width, height;
        std::uint8_t depth;
        std::int32_t bytesPerPixel, byteCount;
    } cases[] = {{2, 2, 24, 3, 12},
                 {2, 2, 32, 4, 16},
                 {1, 1, 24, 3, 3},
                 {32767, 1, 32, 4, 131068},
                 {32767, 16384, 32, 4, 2147418112}, // the largest that fits, just
                 {32767, 21846, 24, 3, 2147483646}};
    for (const auto& c : cases) {
        const TgaLayoutResult r = layoutTga(
            parseTgaHeader(tgaBytes({.width = c.width, .height = c.height, .depth = c.depth})));
        ASSERT_TRUE(r.layout) << c.width << " x " << c.height << ": " << r.failure;
        EXPECT_EQ(r.layout->width, c.width);
        EXPECT_EQ(r.layout->height, c.height);
        EXPECT_EQ(r.layout->bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(r.layout->byteCount, c.byteCount);
    }
}

TEST(TgaLayout, DescribesEveryImageItCannotTake) {
    // Depths of 15 and 28 bits round to 2 and 4 bytes, yet 28 is refused although 32 is taken, so
    // the depth itself counts and not the rounded size. In the 65535 row both sides read as -1 and
    // the product is 3, so the sign of the product cannot replace a check of the sides. 32767 x
    // 16385 x 4 is 2147549180, just too large.
    const struct {
        std::int32_t width, height;
        std::uint8_t depth;
        const char* description;
    } cases[] = {
        {2, 2, 8, "unsupported pixel depth of 8 bits"},
        {2, 2, 16, "unsupported pixel depth of 16 bits"},
        {2, 2, 15, "unsupported pixel depth of 15 bits"},
        {2, 2, 28, "unsupported pixel depth of 28 bits"},
        {2, 2, 0, "unsupported pixel depth of 0 bits"},
        {0, 2, 24, "empty image (0 x 2 x 3)"},
        {2, 0, 32, "empty image (2 x 0 x 4)"},
        {32768, 2, 24, "width or height of 32768 or more (-32768 x 2 x 3)"},
        {2, 40000, 24, "width or height of 32768 or more (2 x -25536 x 3)"},
        {65535, 65535, 24, "width or height of 32768 or more (-1 x -1 x 3)"}, // product positive
        {32767, 32767, 32, "pixel byte count 32767 x 32767 x 4 does not fit in 32 bits"},
        {32767, 16385, 32, "pixel byte count 32767 x 16385 x 4 does not fit in 32 bits"},
        {32767, 21847, 24, "pixel byte count 32767 x 21847 x 3 does not fit in 32 bits"},
    };
    for (const auto& c : cases) {
        const TgaLayoutResult r = layoutTga(
            parseTgaHeader(tgaBytes({.width = c.width, .height = c.height, .depth = c.depth})));
        EXPECT_FALSE(r.layout) << c.description;
        // rfind from position 0 can match only at the start, so this is a prefix test and the
        // description may go on after it.
        EXPECT_EQ(r.failure.rfind(c.description, 0), 0u) << r.failure;
    }
}

TEST(DecodeTga, CopiesThePixelsFromByteEighteenInStoredOrder) {
    // 2 x 2 pixels of 4 bytes take exactly these 16 bytes.
    const Bytes pixels = countingBytes(16);
    const TgaReadResult r = decode({.depth = 32, .pixels = pixels});
    ASSERT_EQ(r.kind, Kind::image);
    EXPECT_EQ(pixelsOf(*r.image), pixels);
}

TEST(DecodeTga, AnIdFieldIsReadAsTheStartOfThePixels) {
    // Five ID bytes and twelve pixel bytes follow the header, and the image takes the first twelve
    // of them: the whole ID and then 1 to 7. The last five are left over.
    const TgaReadResult r =
        decode({.id = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5}, .pixels = countingBytes(12)});
    ASSERT_EQ(r.kind, Kind::image);
    EXPECT_EQ(pixelsOf(*r.image), (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(DecodeTga, MissingPixelsStayZeroAndExtraBytesAreIgnored) {
    // The header promises 3 x 2 x 4 = 24 bytes and none follow, which still counts as an image.
    const TgaReadResult none = decode({.width = 3, .height = 2, .depth = 32});
    ASSERT_EQ(none.kind, Kind::image);
    EXPECT_EQ(pixelsOf(*none.image), Bytes(24, 0));

    const TgaReadResult some = decode({.pixels = {1, 2, 3, 4, 5}});
    ASSERT_EQ(some.kind, Kind::image);
    EXPECT_EQ(pixelsOf(*some.image), (Bytes{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0}));

    // One pixel of 3 bytes, so 37 of the 40 bytes are ignored.
    const TgaReadResult more = decode({.width = 1, .height = 1, .pixels = countingBytes(40)});
    ASSERT_EQ(more.kind, Kind::image);
    EXPECT_EQ(pixelsOf(*more.image), (Bytes{1, 2, 3}));
}

// Only an image whose file ends before its pixels do says so; extra bytes say nothing.
TEST(DecodeTga, SaysWhenTheFileEndsBeforeThePixelsDo) {
    // 12 bytes are needed, so 11 and 12 are the two sides of the boundary.
    const struct {
        std::size_t pixelBytes;
        bool endsEarly;
    } cases[] = {{0, true}, {1, true}, {11, true}, {12, false}, {13, false}};
    for (const auto& c : cases) {
        const TgaReadResult r = decode({.pixels = countingBytes(c.pixelBytes)});
        ASSERT_EQ(r.kind, Kind::image) << c.pixelBytes;
        EXPECT_EQ(r.endsEarly, c.endsEarly) << c.pixelBytes << " of 12 pixel bytes";
    }
    // An image ID is read as pixels: it does not make the file short.
    EXPECT_TRUE(decode({.id = {7}, .pixels = countingBytes(10)}).endsEarly);
    // The ID byte counts towards the 12: with 11 pixel bytes the image is full, with 10 it is one
    // byte short.
    EXPECT_FALSE(decode({.id = {7}, .pixels = countingBytes(11)}).endsEarly);
}

TEST(DecodeTga, ImageTypesOtherThanTwoAndThreeAreNotTaken) {
    // The type is judged before the size or depth, and a refused type leaves the description
    // empty, so callers can tell it from a failure.
    for (int type : {0, 1, 9, 10, 11, 32, 255}) {
        const TgaReadResult r =
            decode({.imageType = std::uint8_t(type), .pixels = countingBytes(12)});
        EXPECT_EQ(r.kind, Kind::typeNotTaken) << type;
        EXPECT_TRUE(r.failure.empty());
        EXPECT_FALSE(r.image);
    }
    // Type 3 (greyscale) is taken, at the depths that are supported.
    EXPECT_EQ(decode({.imageType = 3}).kind, Kind::image);
    // The type passes here and the depth is what fails, so the kind is failure and not
    // typeNotTaken.
    EXPECT_EQ(decode({.imageType = 3, .depth = 8}).kind, Kind::failure);
    // A file shorter than its header: type 0.
    EXPECT_EQ(decodeTga(Bytes{}).kind, Kind::typeNotTaken);
    EXPECT_EQ(decodeTga(Bytes{0, 0, 2}).kind, Kind::failure); // type 2, depth 0
}

// Each test gets its own folder, removed when the fixture is destroyed. Tests should go through
// read() and not call readTgaFile directly, or the descriptor check is lost.
class ReadTgaFile : public ::testing::Test {
  protected:
    // Reads the file and checks that it left no descriptor open.
    TgaFileResult read(const std::string& path) {
        const std::vector<int> before = openDescriptors();
        TgaFileResult r = readTgaFile(path);
        EXPECT_EQ(openDescriptors(), before) << path;
        return r;
    }
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder.file(name);
        writeFile(path, bytes);
        return path;
    }
    TempFolder folder;
};

TEST_F(ReadTgaFile, MissingDirectoryAndHiddenFilesAreLostAndNothingIsCreated) {
    const std::string missing = folder.file("wall.tga");
    TgaFileResult r = read(missing);
    EXPECT_EQ(r.kind, Kind::failure);
    EXPECT_EQ(r.logLine, "Texture Lost: " + missing);
    EXPECT_FALSE(pathExists(missing));

    // A directory is found by name but is no file to load, so it gets the same line as a missing
    // one.
    ASSERT_EQ(mkdir(folder.file("roof.tga").c_str(), 0755), 0);
    EXPECT_EQ(read(folder.file("roof.tga")).logLine, "Texture Lost: " + folder.file("roof.tga"));

    // The content is a complete image, so the leading dot of the name is the only reason for it to
    // be lost.
    const std::string hidden = write(".ground.tga", tgaBytes({.pixels = countingBytes(12)}));
    EXPECT_EQ(read(hidden).logLine, "Texture Lost: " + hidden);
}

TEST_F(ReadTgaFile, LookupThatFailsIsDescribedNotLost) {
    // A name of 304 bytes is over the usual limit of 255 for one path component. The loop is tried
    // both as the file itself and as a folder on the way to it.
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {folder.file(std::string(300, 'w') + ".tga"), ENAMETOOLONG},
        {folder.file("loop.tga"), ELOOP},
        {folder.file("loop.tga/wall.tga"), ELOOP},
    };
    // The target is relative to the link's own folder, so the link points to itself and resolving
    // it ends in ELOOP. The table above holds only paths, so the link can be made after it.
    ASSERT_EQ(symlink("loop.tga", folder.file("loop.tga").c_str()), 0);
    for (const auto& c : cases) {
        const TgaFileResult r = read(c.path);
        EXPECT_EQ(r.kind, Kind::failure);
        EXPECT_EQ(r.logLine, "LoadTextureTGA(" + c.path +
                                 "): cannot look the file up: " + std::strerror(c.error));
    }
    // A missing file inside a missing folder is simply not there.
    const std::string deeper = folder.file("none/wall.tga");
    EXPECT_EQ(read(deeper).logLine, "Texture Lost: " + deeper);
}

TEST_F(ReadTgaFile, FailuresCarryThePathAndTheirDescription) {
    const struct {
        const char* name;
        TgaFields fields;
        const char* description;
    } cases[] = {
        {"width0.tga", {.width = 0}, "empty image"},
        {"grey8.tga",
         {.imageType = 3, .depth = 8, .pixels = countingBytes(4)},
         "unsupported pixel depth of 8 bits"},
        {"rgb16.tga", {.depth = 16, .pixels = countingBytes(8)}, "unsupported pixel depth of 16"},
        {"wide.tga", {.width = 40000}, "width or height of 32768 or more"},
        {"huge.tga", {.width = 32767, .height = 32767, .depth = 32}, "pixel byte count"},
    };
    for (const auto& c : cases) {
        const std::string path = write(c.name, tgaBytes(c.fields));
        const TgaFileResult r = read(path);
        EXPECT_EQ(r.kind, Kind::failure) << c.name;
        EXPECT_FALSE(r.image);
        EXPECT_EQ(r.logLine.rfind("LoadTextureTGA(" + path + "): " + c.description, 0), 0u)
            << r.logLine;
    }
}

TEST_F(ReadTgaFile, RunLengthEncodedFileIsNotTakenWithoutALine) {
    // Type 10 is refused from the header alone, so the packet bytes play no part in the result.
    const TgaFileResult r =
        read(write("rle.tga", tgaBytes({.imageType = 10, .pixels = {0x81, 1, 2, 3}})));
    EXPECT_EQ(r.kind, Kind::typeNotTaken);
    EXPECT_TRUE(r.logLine.empty());
}

TEST_F(ReadTgaFile, ReadsTruncatedAndShiftedFiles) {
    // Only the 18 header bytes are written, for an image of 4 x 4 x 4 = 64 bytes. The early end is
    // reported by the flag while the log line stays empty.
    TgaFileResult header =
        read(write("header.tga", tgaBytes({.width = 4, .height = 4, .depth = 32})));
    ASSERT_TRUE(header.image);
    EXPECT_EQ(pixelsOf(*header.image), Bytes(64, 0));
    EXPECT_TRUE(header.endsEarly);
    EXPECT_EQ(header.logLine, "");

    // The image needs 1 x 2 x 3 = 6 bytes and 7 follow the header: the ID byte moves the pixels
    // along by one and the final 6 is dropped.
    TgaFileResult shifted = read(write(
        "id.tga", tgaBytes({.width = 1, .height = 2, .id = {7}, .pixels = countingBytes(6)})));
    ASSERT_TRUE(shifted.image);
    EXPECT_EQ(pixelsOf(*shifted.image), (Bytes{7, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(shifted.endsEarly);
}

TEST_F(ReadTgaFile, ReadErrorIsDescribed) {
    // Reading /proc/self/mem from offset 0 fails: the first page is never mapped.
    const TgaFileResult r = read("/proc/self/mem");
    EXPECT_EQ(r.kind, Kind::failure);
    EXPECT_EQ(r.logLine.rfind("LoadTextureTGA(/proc/self/mem): cannot read the header: ", 0), 0u)
        << r.logLine;
}

TEST_F(ReadTgaFile, OpenErrorIsDescribed) {
    const std::string path = write("locked.tga", tgaBytes({.pixels = countingBytes(12)}));
    // Mode 0 stops the file from being opened but not from being found, since looking it up needs
    // only search permission on the folder. mkdtemp makes folders with mode 0700, so the folder is
    // opened up for the other user below.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0); // the file itself is found
    const bool root = geteuid() == 0;
    // Only the effective user changes. The real user stays root, which is what allows the switch
    // back.
    if (root && seteuid(65534) != 0) // root reads everything; look as nobody
        GTEST_SKIP() << "cannot drop privileges";
    const TgaFileResult r = read(path);
    if (root) {
        // Restored before the result is checked, so that later tests and the folder's removal run
        // as root again.
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(r.logLine,
              "LoadTextureTGA(" + path + "): cannot open the file: " + std::strerror(EACCES));
}

TEST_F(ReadTgaFile, AllocationFailureIsDescribedAndTheProcessGoesOn) {
    // The largest byte count that fits in 32 bits, with the address space held small.
    const std::string path =
        write("big.tga", tgaBytes({.width = 32767, .height = 16384, .depth = 32}));
    // The limit applies to the whole process, so the old one is kept and put back straight after
    // the read.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit small = saved;
    // The limit covers mappings that already exist, so it starts from the current use. 256 MiB on
    // top leaves room for small allocations but not for the 2147418112 bytes this header asks for.
    small.rlim_cur = addressSpaceInUse() + 256ul * 1024 * 1024; // well short of 2 GiB more
    // A soft limit above the hard one is rejected by setrlimit, so it is capped there.
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < small.rlim_cur)
        small.rlim_cur = saved.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &small), 0);
    const TgaFileResult r = read(path);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_EQ(r.logLine,
              "LoadTextureTGA(" + path + "): cannot allocate 2147418112 bytes for the pixels");
}
