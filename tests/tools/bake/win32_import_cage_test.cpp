// The importer's second process on Windows (quor-bake.exe started by the baker, in a job
// object): model files that make Assimp 5.2 crash, spin or ask for more memory than its bound
// give one message naming the file, as on Linux; a good one comes back whole.
#include "tools/bake/sources/import/import_cage.h"
#include "tools/bake/sources/import/model_import.h"

#include "test_models.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowsCage, AModelComesBackFromTheSecondProcess) {
    ScratchFolder dir;
    const std::string path = dir.file("triangle.obj");
    writeText(path, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    BakeLog log(nullptr, false);
    const PreparedModel model = prepareModel(path, ImportOptions{}, log);
    EXPECT_EQ(model.fileTriangles, 1u);
}

TEST(WindowsCage, ModelFilesThatCrashHangOrExhaustTheReader) {
    ScratchFolder dir;
    struct Case {
        const char* name;
        std::string text;
        CageLimits limits;
        std::string says; // FILE: the file's path
    } cases[] = {
        // Its stack overflows: Windows says so, Wine ends the process with status 0.
        {"deep.x", nestedFramesX(), {}, "the importer crashed reading FILE ("},
        // Its PLY reader spins for ever on a header without its end.
        {"endless.ply", endlessPly, {1, 1ull << 30}, "gave up reading FILE after 1 s"},
        // Its OFF reader makes room for every vertex the header claims: past the job's bound.
        {"greedy.off", greedyOff, {20, 1ull << 30}, "ran out of memory reading FILE"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        c.says.replace(c.says.find("FILE"), 4, path);
        writeText(path, c.text);
        BakeLog log(nullptr, false);
        ImportOptions options;
        options.limits = c.limits;
        try {
            prepareModel(path, options, log);
            ADD_FAILURE() << "imported";
        } catch (const CageFailure& e) {
            EXPECT_FALSE(e.ownCode) << e.what();
            if (c.says.back() == '(') // how it crashed: the system's words
                EXPECT_EQ(std::string(e.what()).rfind(c.says, 0), 0u) << e.what();
            else
                EXPECT_EQ(e.what(), c.says);
        }
    }
}

} // namespace
