/*
 * Checks how the six scene geometry files become vertex arrays and draw batches. The first tests
 * take the two size formulas alone, then batch building from ids held in memory, then whole loads
 * from a temporary folder. The vertex file's length sets the vertex count, the count sizes the
 * other arrays and the batch table, and the two id arrays decide the batches. Entry 0 of the table
 * is a sentinel with texture -1 that counts undrawn leading vertices, and batchCount leaves it
 * out. The helpers at the top build, slice and verify that table for both groups of batch tests.
 */
#include "scene/draw_batches.h"
#include "scene/file_names.h"
#include "scene/geometry.h"
#include "scene/geometry_layout.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Found by argument lookup, so beside DrawBatch in the global namespace.
bool operator==(const DrawBatch& a, const DrawBatch& b) {
    // The lightmap takes part as well, so a batch with the right range and texture but the wrong
    // vertex's lightmap still fails a comparison.
    return a.first == b.first && a.count == b.count && a.textureId == b.textureId &&
           a.lightmapId == b.lightmapId;
}

// GoogleTest finds this by argument lookup and uses it when a comparison fails. The order is that
// of the braces in the expected tables, so a printed batch can be held against them directly.
void PrintTo(const DrawBatch& b, std::ostream* os) {
    *os << "(" << b.first << ", " << b.count << ", " << b.textureId << ", " << b.lightmapId << ")";
}

namespace {

// Builds the batches of a scene whose ids are given, as loadGeometry would after reading them.
Geometry batchesFor(const std::vector<std::int32_t>& baseIds,
                    const std::vector<std::int32_t>& lightmapIds) {
    Geometry g;
    // Allocation comes first because it sizes the arrays and the table from the vertex count. The
    // id vectors then replace the allocated ones, so both must have the same length.
    allocateGeometry(g, static_cast<std::int32_t>(baseIds.size()));
    g.textureIds = baseIds;
    g.texture2Ids = lightmapIds;
    buildColorsAndBatches(g);
    return g;
}

std::vector<DrawBatch> drawnBatches(const Geometry& g) {
    // Skips the sentinel and stops at batchCount, because the table can be longer than what is
    // used: nine vertices of one texture get three entries but need only the sentinel and one
    // batch.
    return std::vector<DrawBatch>(g.batches.begin() + 1, g.batches.begin() + 1 + g.batchCount);
}

// Every drawn batch lies inside the vertices, and the sentinel plus the batches cover them all.
void expectBatchesCoverVertices(const Geometry& g) {
    // Must hold before drawnBatches runs, which would otherwise copy past the table's end. A
    // failed ASSERT leaves only this helper, not the calling test.
    ASSERT_GE(g.batches.size(), std::size_t(g.batchCount) + 1);
    // Starts after the undrawn vertices, and is 64 bits wide so that first + count cannot
    // overflow. With three leading -1 and batches {3, 3, ...} and {6, 3, ...}, next goes 3, 6, 9
    // and must end at the vertex count.
    std::int64_t next = g.batches[0].count;
    for (const DrawBatch& b : drawnBatches(g)) {
        // Equality rules out both a gap and an overlap between neighbouring batches.
        EXPECT_EQ(b.first, next);
        EXPECT_GE(b.count, 1);
        next = std::int64_t{b.first} + b.count;
    }
    EXPECT_EQ(next, g.vertexCount);
}

// Value i is start + i, so a test can work out what belongs at a position in a buffer from its
// index alone.
std::vector<float> floats(std::size_t count, float start) {
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = start + float(i);
    return values;
}

} // namespace

// The ties show the rounding: 18 bytes are 1.5 vertices and give 2, while 30 bytes are 2.5 and
// also give 2. One byte more, 31, gives 3. A negative length counts as no vertices.
TEST(VertexCount, IsLengthOverTwelveRoundedHalfToEven) {
    const struct {
        std::int64_t length;
        std::int32_t count;
    } cases[] = {
        {0, 0},  {1, 0},  {6, 0},  {7, 1},  {11, 1},  {12, 1},     {17, 1},
        {18, 2}, {19, 2}, {24, 2}, {29, 2}, {30, 2},  {31, 3},     {42, 4},
        {66, 6}, {72, 6}, {78, 6}, {90, 8}, {102, 8}, {3600, 300}, {-5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vertexCountForLength(c.length), c.count) << c.length << " bytes";
}

// A third is never a tie, so plain rounding is enough: 4 vertices give 1.33 and one entry, 5 give
// 1.67 and two. With 0 or 1 vertex the quotient rounds to 0, yet one entry remains for the
// sentinel.
TEST(BatchTable, HoldsNOverThreeRoundedEntriesAndAlwaysTheSentinel) {
    const struct {
        std::int32_t vertices;
        std::size_t entries;
    } cases[] = {
        {0, 1}, {1, 1}, {2, 1}, {3, 1},  {4, 1},  {5, 2},  {6, 2},
        {7, 2}, {8, 3}, {9, 3}, {12, 4}, {13, 4}, {14, 5}, {300, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(batchTableSize(c.vertices), c.entries) << c.vertices << " vertices";
}

// Twelve vertices give 12 / 3 = 4 entries, filled exactly by the sentinel and three batches. The
// lightmap change at vertex 3 does not split the first run, which takes lightmap 1 from its last
// vertex, 5.
TEST(DrawBatches, TwelveVertexExampleGivesThreeBatchesInAFourEntryTable) {
    const Geometry g =
        batchesFor({0, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0}, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(g.batchCount, 3);
    ASSERT_EQ(g.batches.size(), 4u);
    EXPECT_EQ(g.batches[0].textureId, -1);
    EXPECT_EQ(g.batches[0].count, 0);
    const std::vector<DrawBatch> expected = {{0, 6, 0, 1}, {6, 3, 2, 0}, {9, 3, 0, 0}};
    EXPECT_EQ(drawnBatches(g), expected);
}

// Only a change of base index starts a batch; the triangle grid and the lightmap have no say.
// Merging the separated runs of one index would change the drawing order, so they stay apart.
TEST(DrawBatches, RunsAreNeitherMergedNorAlignedToTriangles) {
    const struct {
        const char* name;
        std::vector<std::int32_t> base, lightmap;
        std::vector<DrawBatch> batches;
        std::size_t tableSize;
    } cases[] = {
        {"one change after vertex 5 of nine",
         {1, 1, 1, 1, 1, 1, 4, 4, 4},
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{0, 6, 1, 0}, {6, 3, 4, 0}},
         3},
        {"lightmap change alone, last vertex's index",
         {3, 3, 3, 3, 3, 3},
         {5, 5, 5, 6, 6, 7},
         {{0, 6, 3, 7}},
         2},
        {"leading -1 stay in the sentinel",
         {-1, -1, -1, 2, 2, 2, 0, 0, 0},
         {9, 9, 9, 1, 1, 2, 3, 3, 3},
         {{3, 3, 2, 2}, {6, 3, 0, 3}},
         3},
        {"boundary inside a triangle",
         {0, 0, 1, 1, 1, 1},
         {0, 0, 0, 0, 0, 0},
         {{0, 2, 0, 0}, {2, 4, 1, 0}},
         3},
        {"separated runs of one index are two batches",
         {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{0, 3, 0, 0}, {3, 3, 1, 0}, {6, 3, 0, 0}, {9, 3, 1, 0}},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Geometry g = batchesFor(c.base, c.lightmap);
        EXPECT_EQ(drawnBatches(g), c.batches);
        // Two cases outgrow the rounded size and pin the grown one: six vertices give two entries
        // where two batches and the sentinel need three, and twelve give four where five are
        // needed.
        EXPECT_EQ(g.batches.size(), c.tableSize);
        expectBatchesCoverVertices(g);
    }
}

// The leading -1 vertices make no batch of their own; they only move the first drawn batch to
// vertex 3.
TEST(DrawBatches, SentinelCountsTheLeadingUndrawnVertices) {
    const Geometry g = batchesFor({-1, -1, -1, 2, 2, 2}, {4, 4, 5, 0, 0, 0});
    EXPECT_EQ(g.batches[0].textureId, -1);
    EXPECT_EQ(g.batches[0].count, 3);
    EXPECT_EQ(g.batchCount, 1);
    EXPECT_EQ(g.batches[1].first, 3);
}

// Four equal vertices already overflow: 4 / 3 rounds to one entry, which the sentinel takes. Nine
// differing vertices get three entries and need ten.
TEST(DrawBatches, ExhaustedTableGrowsSoEveryRunIsDrawn) {
    const struct {
        const char* name;
        std::vector<std::int32_t> base;
    } cases[] = {
        {"two vertices, no room", {5, 6}},
        {"four vertices, no room", {1, 1, 1, 1}},
        {"every triangle differs", {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
        {"every vertex differs", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Geometry g = batchesFor(c.base, std::vector<std::int32_t>(c.base.size(), 0));
        // Counts the runs straight from the ids, independently of the builder. No id here is -1,
        // so the first run is a drawn batch too.
        std::size_t runs = 0;
        for (std::size_t j = 0; j < c.base.size(); ++j)
            runs += j == 0 || c.base[j] != c.base[j - 1];
        EXPECT_EQ(g.batchCount, std::int32_t(runs));
        // Only a lower bound, so the table may grow by more than one entry at a time.
        EXPECT_GE(g.batches.size(), runs + 1);
        expectBatchesCoverVertices(g);
        for (const DrawBatch& b : drawnBatches(g))
            EXPECT_EQ(b.textureId, c.base[std::size_t(b.first)]);
    }
}

// One vertex is the smallest scene that must grow its table, since its single entry already holds
// the sentinel.
TEST(DrawBatches, NoVertexOrOneVertexLeavesTheSentinel) {
    Geometry none = batchesFor({}, {});
    EXPECT_EQ(none.batchCount, 0);
    ASSERT_EQ(none.batches.size(), 1u);
    EXPECT_EQ(none.batches[0].textureId, -1);
    EXPECT_TRUE(none.vertices.empty());

    Geometry one = batchesFor({7}, {2});
    EXPECT_EQ(one.batchCount, 1);
    EXPECT_EQ(drawnBatches(one), (std::vector<DrawBatch>{{0, 1, 7, 2}}));
    EXPECT_EQ(one.colors.size(), 1u);
}

// Each test gets a fixture of its own, and so a fresh folder holding just the files it writes.
class LoadGeometry : public ::testing::Test {
  protected:
    void write(const char* name, const Bytes& bytes) { writeFile(folder.file(name), bytes); }
    // Drops the GeometryRead result; a test that checks it calls loadGeometry itself.
    Geometry load() {
        Geometry g;
        loadGeometry(g, folder.path());
        return g;
    }
    TempFolder folder;
};

TEST_F(LoadGeometry, NinetyBytesGiveEightVerticesWithTheLastSixBytesZero) {
    // 22 floats are 88 bytes, and two more make 90, or 7.5 vertices, which rounds to 8. The buffer
    // is then 96 bytes, so the file ends in the middle of the last vertex's y.
    Bytes ninety = bytesOf(floats(22, 1.0f));
    ninety.push_back(0xAB);
    ninety.push_back(0xCD);
    write("Vertices.sng", ninety);
    const Geometry g = load();
    ASSERT_EQ(g.vertexCount, 8);
    ASSERT_EQ(g.vertices.size(), 8u);
    // Compared as bytes, because the half-filled float has no value worth naming.
    EXPECT_EQ(std::memcmp(g.vertices.data(), ninety.data(), 90), 0);
    const auto* last = reinterpret_cast<const std::uint8_t*>(g.vertices.data()) + 90;
    EXPECT_EQ(Bytes(last, last + 6), Bytes(6, 0));
}

TEST_F(LoadGeometry, MissingFilesReadAsZeroAndAreNotMade) {
    write("Vertices.sng", bytesOf(floats(18, 0.5f))); // six vertices
    write("Texture2Id.sng", bytesOf(std::vector<std::int32_t>{0, 0, 0, 1, 1, 3}));
    const Geometry g = load();
    for (const char* name : geometryFiles) {
        // strcmp gives nonzero for different names, so this picks the files that were not written
        // above.
        if (std::strcmp(name, "Vertices.sng") && std::strcmp(name, "Texture2Id.sng")) {
            EXPECT_FALSE(pathExists(folder.file(name))) << name;
        }
    }
    ASSERT_EQ(g.vertexCount, 6);
    for (std::int32_t j = 0; j < 6; ++j) {
        EXPECT_EQ(g.normals[j].x, 0.0f);
        EXPECT_EQ(g.normals[j].z, 0.0f);
        EXPECT_EQ(g.texCoords[j].x, 0.0f);
        EXPECT_EQ(g.textureIds[j], 0);
    }
    // Every base index 0: one batch over the scene with its last vertex's lightmap.
    EXPECT_EQ(drawnBatches(g), (std::vector<DrawBatch>{{0, 6, 0, 3}}));
}

TEST_F(LoadGeometry, EmptyFolderGivesAnEmptySceneAndStaysEmpty) {
    Geometry g;
    // An absent file is no error: the result is the same as for files that were read.
    EXPECT_EQ(loadGeometry(g, folder.path()), GeometryRead::read);
    EXPECT_EQ(g.vertexCount, 0);
    EXPECT_EQ(g.batchCount, 0);
    ASSERT_EQ(g.batches.size(), 1u);
    EXPECT_EQ(g.batches[0].textureId, -1);
    for (const char* name : geometryFiles)
        EXPECT_FALSE(pathExists(folder.file(name))) << name;
}

// A scene folder's links to nowhere (here: into another folder) are read as missing files; no
// file is made at their targets.
TEST_F(LoadGeometry, DanglingLinksAreReadAsMissingAndTheirTargetsNotMade) {
    TempFolder elsewhere;
    write("Vertices.sng", bytesOf(floats(9, 1.0f)));
    for (const char* name : geometryFiles) {
        if (std::strcmp(name, "Vertices.sng")) {
            // Opening such a link in a mode that creates files would make the target in the other
            // folder, which the check below would find.
            ASSERT_EQ(symlink(elsewhere.file(name).c_str(), folder.file(name).c_str()), 0);
        }
    }
    const Geometry g = load();
    EXPECT_EQ(g.vertexCount, 3);
    for (const char* name : geometryFiles) {
        EXPECT_FALSE(pathExists(elsewhere.file(name))) << name;
        struct stat info {};
        // lstat looks at the link itself, so it succeeds without a target and shows that loading
        // left the link in place.
        EXPECT_EQ(lstat(folder.file(name).c_str(), &info), 0) << name;
    }
}

// Past the limit the scene is empty, as for a missing file, and said to be too large; nothing
// of the file is read or allocated for (the files are sparse).
TEST_F(LoadGeometry, VerticesPastTheLimitAreTooLargeAndLeaveTheSceneEmpty) {
    // The first length is one vertex too many. The other two do not fit in 32 signed bits, and 5
    // GiB cut to 32 bits would look like 1 GiB, so the length has to stay 64 bits wide up to the
    // check.
    const std::int64_t limit = std::int64_t{maxVertexCount} * 12;
    // truncate needs an existing file, which it then extends without writing data.
    write("Vertices.sng", {});
    for (const std::int64_t length : {limit + 12, std::int64_t{2} << 30, std::int64_t{5} << 30}) {
        SCOPED_TRACE(length);
        ASSERT_EQ(truncate(folder.file("Vertices.sng").c_str(), length), 0);
        Geometry g;
        EXPECT_EQ(loadGeometry(g, folder.path()), GeometryRead::tooLarge);
        EXPECT_EQ(g.vertexCount, 0);
        EXPECT_EQ(g.batchCount, 0);
        ASSERT_EQ(g.batches.size(), 1u);
        EXPECT_TRUE(g.vertices.empty());
    }
}

TEST_F(LoadGeometry, CoordinateFilesOfEightBytesPerVertexFillEveryPair) {
    const std::size_t n = 6;
    write("Vertices.sng", Bytes(12 * n, 0));
    const std::vector<float> pairs = floats(2 * n, 10.0f), pairs2 = floats(2 * n, 50.0f);
    write("TexCoords.sng", bytesOf(pairs));
    write("TexCoords2.sng", bytesOf(pairs2));
    const Geometry g = load();
    ASSERT_EQ(g.texCoords.size(), n);
    // Read as a flat run of floats, because the file's bytes are copied in unspaced while an
    // element holds three floats. Vertex 3's pair, 16 and 17, sits at floats 6 and 7, inside
    // element 2.
    const auto* uv = reinterpret_cast<const float*>(g.texCoords.data());
    const auto* uv2 = reinterpret_cast<const float*>(g.texCoords2.data());
    for (std::size_t k = 0; k < n; ++k) {
        EXPECT_EQ(uv[2 * k], 10.0f + float(2 * k));
        EXPECT_EQ(uv[2 * k + 1], 11.0f + float(2 * k));
        EXPECT_EQ(uv2[2 * k], 50.0f + float(2 * k));
    }
    for (std::size_t k = 2 * n; k < 3 * n; ++k) { // the last 4N bytes stay zero
        EXPECT_EQ(uv[k], 0.0f);
        EXPECT_EQ(uv2[k], 0.0f);
    }
}

TEST_F(LoadGeometry, LongerFilesAreReadUpToTheirBufferAndAllColoursAreWhite) {
    const std::size_t n = 3;
    write("Vertices.sng", bytesOf(floats(3 * n, 1.0f)));
    write("Normals.sng", bytesOf(floats(3 * n + 30, 100.0f)));
    write("TexCoords.sng", bytesOf(floats(3 * n + 30, 200.0f))); // 12N bytes read of it
    write("TexCoords2.sng", bytesOf(floats(3 * n + 30, 300.0f)));
    write("TextureId.sng", bytesOf(std::vector<std::int32_t>{4, 4, 4, 9, 9}));
    write("Texture2Id.sng", bytesOf(std::vector<std::int32_t>{1, 2, 3, 4}));
    const Geometry g = load();
    ASSERT_EQ(g.vertexCount, 3);
    // Element 2's z is float 8 of the file, hence 100 + 8; the 30 floats after it have no place in
    // the buffer.
    EXPECT_EQ(g.normals[2].z, 108.0f);
    EXPECT_EQ(g.texCoords[2].z, 208.0f);
    EXPECT_EQ(g.texCoords2[2].z, 308.0f);
    EXPECT_EQ(g.textureIds, (std::vector<std::int32_t>{4, 4, 4}));
    // The lightmap is 3, from the last vertex kept, not the 4 that follows it in the file.
    EXPECT_EQ(drawnBatches(g), (std::vector<DrawBatch>{{0, 3, 4, 3}}));
    EXPECT_EQ(g.vertices[1].y, 5.0f);
    for (const Color4& c : g.colors) {
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 1.0f);
        EXPECT_EQ(c.b, 1.0f);
        EXPECT_EQ(c.a, 1.0f);
    }
}

TEST_F(LoadGeometry, SceneWithMoreRunsThanRoomIsDrawnInFull) {
    // Five triangles, each with its own base index: five batches, room for four.
    std::vector<std::int32_t> ids;
    for (std::int32_t t = 0; t < 5; ++t)
        ids.insert(ids.end(), 3, t);
    // Zeros will do, since only the length matters here: 15 vertices of 12 bytes.
    write("Vertices.sng", Bytes(12 * ids.size(), 0));
    write("TextureId.sng", bytesOf(ids));
    const Geometry g = load();
    EXPECT_EQ(g.batchCount, 5);
    expectBatchesCoverVertices(g);
}

TEST_F(LoadGeometry, ClosesEveryFile) {
    write("Vertices.sng", Bytes(72, 0));
    // Taken after the files are written, so a descriptor that loading leaves open would show up as
    // a difference.
    const std::vector<int> before = openDescriptors();
    load();
    load(); // the second run finds all six files
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(LoadGeometry, FilesThatCannotBeOpenedReadAsEmpty) {
    // A folder that does not exist: nothing can be created in it.
    Geometry g;
    loadGeometry(g, folder.file("no-such-folder"));
    EXPECT_EQ(g.vertexCount, 0);
    EXPECT_EQ(g.batchCount, 0);
    EXPECT_EQ(g.batches.size(), 1u);

    // Directories in place of the files.
    for (const char* name : geometryFiles)
        ASSERT_EQ(mkdir(folder.file(name).c_str(), 0755), 0);
    // Assigned over the earlier result, so the checks below see only this load.
    g = load();
    EXPECT_EQ(g.vertexCount, 0);
    EXPECT_EQ(g.batches.size(), 1u);
}

TEST_F(LoadGeometry, UnreadableIdFileLeavesTheOthersRead) {
    write("Vertices.sng", bytesOf(floats(9, 1.0f)));
    ASSERT_EQ(mkdir(folder.file("TextureId.sng").c_str(), 0755), 0);
    write("Texture2Id.sng", bytesOf(std::vector<std::int32_t>{0, 0, 8}));
    const Geometry g = load();
    ASSERT_EQ(g.vertexCount, 3);
    // Base index 0 stands in for the unreadable ids, and lightmap 8 shows that the other id file
    // was still read.
    EXPECT_EQ(drawnBatches(g), (std::vector<DrawBatch>{{0, 3, 0, 8}}));
}
