/*
 * Checks loadTextureTGA on a live GL context, from the file on disk to the texels read back with
 * glGetTexImage. Test files come from two sources: pictures drawn here and turned into TGA by an
 * outside converter, and bytes laid out by tgaBytes. The fixture shares one context across its
 * tests, while each test has its own folder, log lines and freshly started glcalls record.
 * Failures are injected through glcalls after that start, because starting clears them. The tests
 * read the texture through the GL_TEXTURE_2D binding that a successful load leaves in place.
 */
#include "scene/tga_loader.h"
#include "tests/scene/tga_bytes.h"
#include "tests/support/gl_calls.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/open_descriptors.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <cstdlib>

namespace {

// ImageMagick's own converter, which makes the files that no one here wrote.
constexpr const char* convertTool = "/usr/bin/convert";

struct Rgba {
    std::uint8_t r, g, b, a;
};

// An image in rows from the top, as the converter sees it.
struct Picture {
    int width, height;
    std::vector<Rgba> pixels;
    // Rows lie end to end from the top, so (5, 2) in a picture 8 wide is pixel 2 * 8 + 5 = 21. The
    // caller keeps x and y inside the picture.
    const Rgba& at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

// 8 x 8 in four 4 x 4 quadrants of distinct colours and alphas. Components of 0, 128 and 255 in
// blocks of 4 x 4 come back exact through the block compression the driver may choose.
Picture quadrants() {
    const Rgba topLeft{255, 0, 0, 255}, topRight{0, 255, 0, 128}, bottomLeft{0, 0, 255, 0},
        bottomRight{255, 255, 0, 255};
    Picture p{8, 8, {}};
    // y runs outermost, so the pixels are appended in the order that at() indexes them.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p.pixels.push_back(y < 4 ? (x < 4 ? topLeft : topRight)
                                     : (x < 4 ? bottomLeft : bottomRight));
    return p;
}

// The picture as a PAM file with alpha (P7 RGB_ALPHA), which the converter reads.
Bytes pamFile(const Picture& p) {
    const std::string header = "P7\nWIDTH " + std::to_string(p.width) + "\nHEIGHT " +
                               std::to_string(p.height) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    // The text header ends with its newline and the samples follow at once, four bytes a pixel:
    // 256 bytes for the 8 x 8 picture.
    Bytes out(header.begin(), header.end());
    for (const Rgba& c : p.pixels)
        out.insert(out.end(), {c.r, c.g, c.b, c.a});
    return out;
}

// Collects what a shell command writes to its standard output. The result is empty when the pipe
// can't be opened as well as when nothing was written, so the caller compares the bytes
// themselves.
Bytes runForOutput(const std::string& command) {
    Bytes out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::uint8_t chunk[4096];
    std::size_t got;
    // A read may fill just part of the chunk, so got, not the size of the chunk, says how much to
    // append. Zero ends the loop.
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    pclose(pipe);
    return out;
}

// The texture bound to GL_TEXTURE_2D at level 0, as BGRA rows from t = 0.
Bytes textureBgra(int& width, int& height) {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    Bytes out(std::size_t(width) * std::size_t(height) * 4);
    // Rows packed without padding match the size reckoned above: a 2 x 8 texture takes 2 * 8 * 4 =
    // 64 bytes. A wider alignment left by other code, such as 8, would pad rows of odd width and
    // write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

GLint texParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint levelParameter(GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

// Zero means that no texture is bound, which is the state SetUp leaves before a load.
GLuint boundTexture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return GLuint(name);
}

// The context is static because it is made once for the suite; the folder and the lines are
// ordinary members, so each test starts with new ones. GL state, by contrast, carries over from
// test to test unless SetUp or the loader sets it.
class LoadTextureTga : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { context = new GlTestContext; }
    static void TearDownTestSuite() {
        delete context;
        context = nullptr;
    }
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test makes GL calls without
        // a context.
        ASSERT_TRUE(context->ok()) << "no GL context on this display";
        // Unbinding first means that a later boundTexture() equal to the loaded name can come only
        // from the load. It precedes start() so that this bind isn't among the recorded calls.
        glBindTexture(GL_TEXTURE_2D, 0);
        glcalls::start();
    }

    // Loads path, collecting the log lines, and checks that no descriptor was left open.
    GLuint load(const std::string& path) {
        // The open descriptors are listed before and after the load and must be the same, on the
        // paths that fail as well as on those that succeed.
        const std::vector<int> before = openDescriptors();
        // The callback receives a view, so emplace_back makes a string of its own that can be
        // checked after the load has returned.
        const GLuint name =
            loadTextureTGA(path, [this](std::string_view line) { lines.emplace_back(line); });
        EXPECT_EQ(openDescriptors(), before) << path;
        return name;
    }
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder.file(name);
        writeFile(path, bytes);
        return path;
    }

    static GlTestContext* context;
    TempFolder folder;
    std::vector<std::string> lines;
};
GlTestContext* LoadTextureTga::context = nullptr;

// Takes one picture through four files, at both depths and both origins, and compares each texel.
// The loader isn't expected to turn the rows over: a top-down and a bottom-up file of the same
// picture give textures that mirror each other vertically.
TEST_F(LoadTextureTga, ConvertMadeFilesLoadWithTheFirstStoredRowAtTZero) {
    const Picture source = quadrants();
    const std::string pam = write("source.pam", pamFile(source));
    // The bottom-up cases reverse the rows with -flip and also mark the origin, so the file still
    // shows the same picture but stores its last row first.
    const struct {
        const char* name;
        const char* options;
        int depth;
        bool topDown;
    } cases[] = {
        {"rgb-bottom-up.tga", "-flip -orient BottomLeft -type TrueColor", 24, false},
        {"rgb-top-down.tga", "-orient TopLeft -type TrueColor", 24, true},
        {"rgba-bottom-up.tga", "-flip -orient BottomLeft -type TrueColorAlpha", 32, false},
        {"rgba-top-down.tga", "-orient TopLeft -type TrueColorAlpha", 32, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tga = folder.file(c.name);
        ASSERT_EQ(std::system((std::string(convertTool) + " " + pam + " " + c.options +
                               " -depth 8 -compress none " + tga)
                                  .c_str()),
                  0);
        // What the converter wrote: uncompressed true-colour, the depth and origin asked for,
        // and the source picture once the converter applies the origin itself.
        const Bytes file = readFile(tga);
        // The TGA header is 18 bytes long, so this check must come before bytes 2, 16 and 17 are
        // read.
        ASSERT_GE(file.size(), 18u);
        ASSERT_EQ(file[2], 2);
        ASSERT_EQ(file[16], c.depth);
        // Bit 5 of the descriptor byte is set when the first stored row is the top one.
        ASSERT_EQ((file[17] & 0x20) != 0, c.topDown);
        const Bytes upright =
            runForOutput(std::string(convertTool) + " " + tga + " -auto-orient -depth 8 rgba:-");
        // A 24-bit file has no alpha to keep, so the converter is expected to give 255 for each
        // pixel; at 32 bits the source alpha must survive.
        Bytes sourceRgba;
        for (const Rgba& p : source.pixels)
            sourceRgba.insert(sourceRgba.end(),
                              {p.r, p.g, p.b, c.depth == 32 ? p.a : std::uint8_t(255)});
        ASSERT_EQ(upright, sourceRgba);

        const GLuint name = load(tga);
        ASSERT_NE(name, 0u);
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(boundTexture(), name);
        int width = 0, height = 0;
        const Bytes texture = textureBgra(width, height);
        ASSERT_EQ(width, 8);
        ASSERT_EQ(height, 8);
        for (int row = 0; row < 8; ++row) {
            // For a bottom-up file texture row 0 is source row 7, blue at the left; for a top-down
            // file it is source row 0, red at the left.
            const int sourceRow = c.topDown ? row : 7 - row; // t = 0 is the first stored row
            for (int x = 0; x < 8; ++x) {
                const Rgba& want = source.at(x, sourceRow);
                const std::uint8_t* got = &texture[std::size_t(row * 8 + x) * 4];
                const std::uint8_t alpha = c.depth == 32 ? want.a : 255;
                // The texture is read as BGRA, so red and blue change places: the blue pixel {0,
                // 0, 255, 0} is expected as 255, 0, 0, 0 at 32 bits and as 255, 0, 0, 255 at 24.
                EXPECT_EQ((Bytes{got[0], got[1], got[2], got[3]}),
                          (Bytes{want.b, want.g, want.r, alpha}))
                    << "texture row " << row << ", column " << x;
            }
        }
    }
}

// Checks both what is asked of GLU and what GL then holds. The recorded texts show the requested
// formats, while the level and texture parameters are read from the texture that the load left
// bound.
TEST_F(LoadTextureTga, UploadsInTheCompressedFormatOfItsPixelSizeWithItsParameters) {
    const struct {
        std::uint8_t depth;
        // Enough for 2 x 2 pixels: 4 * 3 = 12 bytes at 24 bits and 4 * 4 = 16 at 32.
        std::size_t pixelBytes;
        const char* build; // target, internal format, size, pixel format, type
        GLint internalFormat;
        bool alpha;
    } cases[] = {
        {24, 12, "gluBuild2DMipmaps 0xde1 0x84ed 2 2 0x80e0 0x1401", 0x84ED, false},
        {32, 16, "gluBuild2DMipmaps 0xde1 0x84ee 2 2 0x80e1 0x1401", 0x84EE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.build);
        // Starting again in each pass drops the calls and levels of the case before, so the count
        // of two below belongs to this load alone.
        glcalls::start();
        const GLuint name = load(write(
            "small.tga", tgaBytes({.depth = c.depth, .pixels = countingBytes(c.pixelBytes)})));
        ASSERT_NE(name, 0u);
        EXPECT_NE(std::find(glcalls::calls.begin(), glcalls::calls.end(), c.build),
                  glcalls::calls.end());
        // Every mipmap level is requested in that internal format and pixel format.
        const char* format = c.depth == 24 ? "0x80e0" : "0x80e1";
        // A 2 x 2 image has two levels, 2 x 2 and 1 x 1. At 24 bits their texts are "0 0x84ed
        // 0x80e0" and "1 0x84ed 0x80e0".
        ASSERT_EQ(glcalls::mipmapLevels.size(), 2u);
        for (std::size_t level = 0; level < 2; ++level) {
            char want[64];
            std::snprintf(want, sizeof want, "%zu 0x%x %s", level, unsigned(c.internalFormat),
                          format);
            EXPECT_EQ(glcalls::mipmapLevels[level], want);
        }
        EXPECT_EQ(levelParameter(GL_TEXTURE_COMPRESSED), GL_TRUE);
        // The driver picks the actual compressed format, so the test asks just whether it stores
        // alpha, not how many bits.
        EXPECT_EQ(levelParameter(GL_TEXTURE_ALPHA_SIZE) > 0, c.alpha);
        EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    }
}

// Compares the whole list, so an added, missing or moved call fails as well as a wrong argument.
// This covers the entry points that glcalls defines; the GL calls that GLU makes while building
// are left out of the list.
TEST_F(LoadTextureTga, MakesItsGlCallsInOrder) {
    const GLuint name = load(write("wall.tga", tgaBytes({.pixels = countingBytes(12)})));
    ASSERT_NE(name, 0u);
    const std::vector<std::string> expected = {
        "glGenTextures 1",
        "glBindTexture 0xde1 " + std::to_string(name),
        "glPixelTransferf 0xd14 1", // red, green, blue scales
        "glPixelTransferf 0xd18 1",
        "glPixelTransferf 0xd1a 1",
        "glTexParameteri 0xde1 0x2802 0x2901", // wrap s, wrap t: repeat
        "glTexParameteri 0xde1 0x2803 0x2901",
        "glTexParameteri 0xde1 0x2800 0x2601", // mag: linear
        "glTexParameteri 0xde1 0x2801 0x2703", // min: linear mipmap linear
        "gluBuild2DMipmaps 0xde1 0x84ed 2 2 0x80e0 0x1401",
        "glIsTexture",
    };
    EXPECT_EQ(glcalls::calls, expected);
}

TEST_F(LoadTextureTga, PixelTransferScalesOfOneApplyToTheUploadAndStay) {
    // Scales of one half would darken white to about half, so the white texels below show that the
    // loader set its own scales before the upload.
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE})
        glPixelTransferf(scale, 0.5f);
    ASSERT_NE(
        load(write("white.tga", tgaBytes({.width = 4, .height = 4, .pixels = Bytes(48, 255)}))),
        0u);
    int width = 0, height = 0;
    // 4 x 4 white pixels go in as 48 bytes and come back as 64, since the read adds an alpha of
    // 255.
    EXPECT_EQ(textureBgra(width, height), Bytes(64, 255));
    // The scales must still be 1 after the load: the loader changes this context state and doesn't
    // put the earlier 0.5 back.
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE}) {
        GLfloat value = 0;
        glGetFloatv(scale, &value);
        EXPECT_EQ(value, 1.0f);
    }
}

TEST_F(LoadTextureTga, PackedRowsAreReadAsStored) {
    // Rows of 2 x 3 bytes, with no padding between them: four black rows, then four white.
    // Rows padded to 4 bytes would put white in row 3 and read past the buffer for rows 4-7.
    Bytes pixels(24, 0);
    // Growing the vector keeps the 24 zeros and fills just the new half with 255.
    pixels.resize(48, 255);
    ASSERT_NE(load(write("odd.tga", tgaBytes({.width = 2, .height = 8, .pixels = pixels}))), 0u);
    int width = 0, height = 0;
    const Bytes texture = textureBgra(width, height);
    ASSERT_EQ(width, 2);
    ASSERT_EQ(height, 8);
    Bytes expected;
    // Two texels make a row, so i from 0 to 7 covers rows 0 to 3, the black ones, and 8 to 15 the
    // white.
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t v = i < 8 ? 0 : 255;
        expected.insert(expected.end(), {v, v, v, 255});
    }
    EXPECT_EQ(texture, expected);
}

// A file without pixel data still loads and returns a name, and its texels are zero rather than
// leftover memory. Alpha differs by depth: a 24-bit texture has none and reads as 255, while at 32
// bits the zero comes from the pixels themselves.
TEST_F(LoadTextureTga, FileThatEndsAfterItsHeaderGivesZeroPixels) {
    const struct {
        std::uint8_t depth;
        Bytes pixel; // BGRA read back
    } cases[] = {{24, {0, 0, 0, 255}}, {32, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        ASSERT_NE(load(write("black.tga", tgaBytes({.width = 4, .height = 4, .depth = c.depth}))),
                  0u);
        int width = 0, height = 0;
        const Bytes texture = textureBgra(width, height);
        for (std::size_t i = 0; i < texture.size(); i += 4)
            ASSERT_EQ(Bytes(texture.begin() + i, texture.begin() + i + 4), c.pixel) << int(c.depth);
    }
}

TEST_F(LoadTextureTga, IdFieldShiftsTheImage) {
    // 4 x 8 at 32 bits; an ID of 64 bytes (four rows) of green ahead of red pixels.
    Bytes green, red;
    // 16 green pixels of 4 bytes make the 64-byte ID, and 32 red ones fill the whole 4 x 8 image.
    for (int i = 0; i < 16; ++i)
        green.insert(green.end(), {0, 255, 0, 255});
    for (int i = 0; i < 32; ++i)
        red.insert(red.end(), {0, 0, 255, 255});
    ASSERT_NE(
        load(write("id.tga",
                   tgaBytes({.width = 4, .height = 8, .depth = 32, .id = green, .pixels = red}))),
        0u);
    int width = 0, height = 0;
    const Bytes texture = textureBgra(width, height);
    Bytes expected = green;
    // The image takes 4 * 8 * 4 = 128 bytes, counted from the end of the header. The ID fills the
    // first 64, so the first 64 bytes of red follow and the other 64 are not used.
    expected.insert(expected.end(), red.begin(), red.begin() + 64);
    EXPECT_EQ(texture, expected);
}

// Covers three kinds of refusal: a missing file, an image type that is passed over without a line,
// and fields that are reported with the path. All give 0 before any recorded GL call.
TEST_F(LoadTextureTga, FailuresWriteTheirLineMakeNoTextureAndTouchNoGl) {
    // The sizes sit around the signed 16-bit limit: 32768 is one past it. Both sides of huge.tga
    // fit, but its pixels would take 32767 * 32767 * 4 = 4294705156 bytes, more than a signed
    // 32-bit count holds.
    const struct {
        const char* name;
        std::optional<TgaFields> fields; // none: no file at the path
        const char* line;                // after the path; none for types not taken
    } cases[] = {
        {"missing.tga", std::nullopt, "Texture Lost: "},
        {"rle.tga", TgaFields{.imageType = 10, .pixels = {0x83, 1, 2, 3}}, nullptr},
        {"colormapped.tga", TgaFields{.imageType = 1, .pixels = countingBytes(12)}, nullptr},
        {"width0.tga", TgaFields{.width = 0, .pixels = countingBytes(12)}, "LoadTextureTGA("},
        {"height0.tga", TgaFields{.height = 0, .depth = 32}, "LoadTextureTGA("},
        {"grey8.tga", TgaFields{.imageType = 3, .depth = 8, .pixels = countingBytes(4)},
         "LoadTextureTGA("},
        {"rgb16.tga", TgaFields{.depth = 16, .pixels = countingBytes(8)}, "LoadTextureTGA("},
        {"wide.tga", TgaFields{.width = 32768, .pixels = countingBytes(12)}, "LoadTextureTGA("},
        {"tall.tga", TgaFields{.height = 65535, .depth = 32}, "LoadTextureTGA("},
        {"huge.tga", TgaFields{.width = 32767, .height = 32767, .depth = 32}, "LoadTextureTGA("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        glcalls::start();
        const std::string path = folder.file(c.name);
        if (c.fields)
            writeFile(path, tgaBytes(*c.fields));
        EXPECT_EQ(load(path), 0u);
        EXPECT_TRUE(glcalls::calls.empty());
        // For the missing file this shows that trying to load it did not create it.
        EXPECT_EQ(pathExists(path), c.fields.has_value());
        if (!c.line) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        // The comparison goes through std::string because comparing two char pointers would
        // compare addresses. The lost-file line is checked whole; for the others the search is
        // held to position 0, so only the start is fixed and the reason after it is free.
        if (std::string(c.line) == "Texture Lost: ")
            EXPECT_EQ(lines[0], "Texture Lost: " + path);
        else
            EXPECT_EQ(lines[0].rfind("LoadTextureTGA(" + path + "): ", 0), 0u) << lines[0];
    }
    // The depth that is not supported is named.
    lines.clear();
    // The loop left grey8.tga in this test's folder, so it can be loaded again by path.
    load(folder.file("grey8.tga"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("8 bits"), std::string::npos) << lines[0];
}

TEST_F(LoadTextureTga, FailedMipmapBuildIsLoggedAndKeepsTheBoundName) {
    // Set after SetUp has called start(), which would reset it. GLU isn't run at all, yet the
    // generated name has been bound, so it still counts as a texture and is returned.
    glcalls::forcedBuildResult = GLU_INVALID_VALUE;
    const GLuint name = load(write("roof.tga", tgaBytes({.pixels = countingBytes(12)})));
    EXPECT_NE(name, 0u);
    EXPECT_EQ(boundTexture(), name);
    EXPECT_EQ(lines, std::vector<std::string>{"Error gluBuild2DMipmaps"});
}

TEST_F(LoadTextureTga, NameThatIsNotATextureGivesZeroWithoutALine) {
    glcalls::forceNotTexture = true;
    EXPECT_EQ(load(write("ground.tga", tgaBytes({.pixels = countingBytes(12)}))), 0u);
    EXPECT_TRUE(lines.empty());
    // The check of the name is the last GL call, so its answer alone turns an otherwise complete
    // load into 0.
    EXPECT_EQ(glcalls::calls.back(), "glIsTexture");
}

} // namespace
