// The importer's child process: what it hands back, and one message with status 1 for a crash,
// a hang or running out of memory there, with jobs of the test's own and with model files that
// make Assimp 5.2 crash, spin or ask for more memory than there is.
#include "tools/bake/sources/import/import_cage.h"
#include "tools/bake/sources/import/model_import.h"

#include "test_models.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/time.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
constexpr bool addressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool addressSanitizer = false;
#endif

constexpr CageLimits quick{2, 1ull << 30};

using Job = std::function<std::string(BakeLog&, CageChild&)>;

// The child ends by the signal itself, whatever handler a sanitizer put in.
[[noreturn]] void dieBy(int sig) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    _exit(99);
}

TEST(Cage, TheChildsResultAndNotesComeBack) {
    BakeLog log(nullptr, false);
    // More than a pipe holds at once.
    const std::string big(3 << 20, 'x');
    const std::string result = runCaged("model.obj", quick, log, [&](BakeLog& notes, CageChild&) {
        notes.note("first");
        notes.note("second");
        return big + "end";
    });
    EXPECT_EQ(result, big + "end");
    EXPECT_EQ(log.notes(), (std::vector<std::string>{"first", "second"}));
}

TEST(Cage, RefusalsPassThroughUnchanged) {
    BakeLog log(nullptr, false);
    try {
        runCaged("model.obj", quick, log, [](BakeLog& notes, CageChild&) -> std::string {
            notes.note("model.obj: warning: a buffer outside its folder");
            throw ImportError("model.obj: the file holds no triangles");
        });
        ADD_FAILURE() << "no refusal";
    } catch (const CageFailure& e) {
        ADD_FAILURE() << "a refusal is no failure of the child: " << e.what();
    } catch (const ImportError& e) {
        EXPECT_STREQ(e.what(), "model.obj: the file holds no triangles");
    }
    EXPECT_EQ(log.notes(),
              std::vector<std::string>{"model.obj: warning: a buffer outside its folder"});
    // Another error of the baker's own code stays what it was, not a refusal of the file.
    try {
        runCaged("model.obj", quick, log,
                 [](BakeLog&, CageChild&) -> std::string { throw std::length_error("vector"); });
        ADD_FAILURE() << "no error";
    } catch (const ImportError& e) {
        ADD_FAILURE() << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "vector");
    }
}

TEST(Cage, CrashesHangsAndRunningOutOfMemoryAreOneMessage) {
    struct Case {
        const char* name;
        Job job;
        std::string says;
        bool needsOwnAllocator = false; // a sanitizer's allocator ends the child its own way
    } cases[] = {
        {"segmentation fault", [](BakeLog&, CageChild&) -> std::string { dieBy(SIGSEGV); },
         "the importer crashed reading model.obj (segmentation fault)"},
        {"bus error", [](BakeLog&, CageChild&) -> std::string { dieBy(SIGBUS); },
         "the importer crashed reading model.obj (bus error)"},
        {"abort", [](BakeLog&, CageChild&) -> std::string { dieBy(SIGABRT); },
         "the importer crashed reading model.obj (aborted)"},
        {"spinning",
         [](BakeLog&, CageChild&) -> std::string {
             for (std::atomic<unsigned long> turn = 0;; ++turn) {
             }
         },
         "gave up reading model.obj after 0.5 s"},
        {"asleep",
         [](BakeLog&, CageChild&) -> std::string {
             for (;;)
                 pause();
         },
         "gave up reading model.obj after 0.5 s"},
        {"allocating",
         [](BakeLog&, CageChild&) -> std::string {
             std::vector<std::unique_ptr<char[]>> blocks;
             for (;;)
                 blocks.emplace_back(new char[16 << 20]);
         },
         "ran out of memory reading model.obj", true},
        {"a failed allocation reported as something else, as Assimp does",
         [](BakeLog&, CageChild&) -> std::string {
             try {
                 std::vector<char> huge(std::size_t(64) << 30);
                 return "allocated";
             } catch (const std::bad_alloc& e) {
                 throw ImportError(std::string("model.obj: ") + e.what());
             }
         },
         "ran out of memory reading model.obj", true},
        {"bad_alloc thrown", [](BakeLog&, CageChild&) -> std::string { throw std::bad_alloc(); },
         "ran out of memory reading model.obj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsOwnAllocator && addressSanitizer)
            continue;
        BakeLog log(nullptr, false);
        try {
            runCaged("model.obj", {0.5, 256u << 20}, log, c.job);
            ADD_FAILURE() << "the child came back";
        } catch (const CageFailure& e) {
            EXPECT_EQ(e.what(), c.says);
            EXPECT_FALSE(e.ownCode);
        }
        EXPECT_TRUE(log.notes().empty());
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the child is reaped";
    }
}

TEST(Cage, ACrashAfterTheReaderIsTheBakersOwn) {
    BakeLog log(nullptr, false);
    try {
        runCaged("model.obj", quick, log, [](BakeLog&, CageChild& child) -> std::string {
            child.ownCode();
            dieBy(SIGSEGV);
        });
        ADD_FAILURE() << "the child came back";
    } catch (const CageFailure& e) {
        EXPECT_TRUE(e.ownCode) << e.what();
    }
}

TEST(Cage, AChildDyingWhileItWritesIsACrash) {
    BakeLog log(nullptr, false);
    try {
        runCaged("model.obj", {30, 1ull << 30}, log, [](BakeLog&, CageChild&) {
            std::string result(64 << 20, 'x');
            // The alarm goes off while the result is on its way.
            const itimerval soon{{0, 0}, {0, 2000}};
            setitimer(ITIMER_REAL, &soon, nullptr);
            return result;
        });
        ADD_FAILURE() << "the whole result came back";
    } catch (const CageFailure& e) {
        EXPECT_EQ(std::string(e.what()), "the importer crashed reading model.obj (alarm clock)");
    }
}

// Files made here that Assimp 5.2 cannot read: one message naming the file and what happened.
TEST(Cage, ModelFilesThatCrashHangOrExhaustTheReader) {
    ScratchFolder dir;
    struct Case {
        const char* name;
        std::string text;
        CageLimits limits;
        std::string says; // FILE: the file's path
    } cases[] = {
        {"deep.x", nestedFramesX(), {}, "the importer crashed reading FILE (segmentation fault)"},
        // Its PLY reader spins for ever on a header without its end.
        {"endless.ply", endlessPly, {1, 1ull << 30}, "gave up reading FILE after 1 s"},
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
            // Under AddressSanitizer the child reports a crash itself and ends with a status of
            // its own, and a failed allocation is such a crash.
            const std::size_t crash = c.says.find(" (");
            if (!addressSanitizer) {
                EXPECT_EQ(e.what(), c.says);
            } else if (crash != std::string::npos) {
                EXPECT_EQ(std::string(e.what()).rfind(c.says.substr(0, crash + 2), 0), 0u)
                    << e.what();
            }
        } catch (const ImportError& e) {
            EXPECT_TRUE(addressSanitizer) << e.what();
        }
    }
}

// Degenerate files that Assimp's joining and smoothing steps took minutes over.
TEST(Cage, ManyTrianglesAtOnePlaceAreReadInLinearTime) {
    ScratchFolder dir;
    constexpr int copies = 300000;
    std::string same = "v 0 0 0\nv 1 0 0\nv 0 1 0\n", ownUvs = same, fan = "v 0 0 0\n";
    for (int k = 0; k < copies; ++k) {
        same += "f 1 2 3\n";
        ownUvs += "vt " + std::to_string(k) + " 0\n";
        const float a = 6.2831853f * k / copies;
        fan += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " " +
               std::to_string(0.3f * std::sin(7 * a)) + "\n";
    }
    for (int k = 0; k < copies; ++k) {
        const std::string t = std::to_string(k + 1);
        ownUvs += "f 1/" + t + " 2/" + t + " 3/" + t + "\n";
        fan += "f 1 " + std::to_string(k + 2) + " " + std::to_string((k + 1) % copies + 2) + "\n";
    }
    for (const auto& [name, text] :
         {std::pair{"same.obj", same}, std::pair{"uvs.obj", ownUvs}, std::pair{"fan.obj", fan}}) {
        SCOPED_TRACE(name);
        writeText(dir.file(name), text);
        BakeLog log(nullptr, false);
        ImportOptions options;
        options.place.ground = false;
        options.limits = {20, 4ull << 30}; // a hundred times what they take
        const PreparedModel model = prepareModel(dir.file(name), options, log);
        EXPECT_EQ(model.fileTriangles, std::size_t(copies));
        for (const MeshTriangle& t : model.scene.triangles)
            for (const Vec3& n : t.n)
                ASSERT_GT(dot(n, normalize(cross(t.p[2] - t.p[0], t.p[1] - t.p[0]))), 0.5f);
    }
}

// quor-bake as a user runs it: one line, status 1, nothing written. (Assimp's own test file
// invalid/OutOfMemory.off, 309 bytes, is such a file too: it took 15.8 GB and 9 s to be refused.)
TEST(Cage, TheBakerSaysWhatHappened) {
    ScratchFolder dir;
    struct Case {
        const char* name;
        std::string text;
        std::string says; // FILE: the file's path
    } cases[] = {
        {"deep.x", nestedFramesX(), "the importer crashed reading FILE (segmentation fault)"},
        {"greedy.off", greedyOff, "ran out of memory reading FILE"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = dir.file(c.name), out = dir.file("scene");
        c.says.replace(c.says.find("FILE"), 4, model);
        writeText(model, c.text);
        const std::string command =
            std::string(QUOR_BAKE) + " --import '" + model + "' --out '" + out + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 4096> buffer;
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            output.append(buffer.data(), n);
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 1) << output;
        // Under AddressSanitizer the child reports a crash, and a failed allocation, itself.
        if (addressSanitizer)
            EXPECT_NE(output.find("quor-bake: the importer crashed reading " + model + " ("),
                      std::string::npos)
                << output;
        else
            EXPECT_EQ(output, "quor-bake: " + c.says + "\n");
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
