// quor-bake --import run as a user runs it: the scene folder, the messages, the status.
#include "tools/bake/commands/import_command.h"

#include "test_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Runs the baker as a separate process through the shell and judges it by its exit status, its
// messages and the files it leaves. Models are written to a scratch folder or taken from an
// installed set of samples. Successful runs are checked by decoding the scene's binary files,
// refused ones by comparing folders before and after. The statuses tell the outcomes apart: 0 for
// success, 1 for a model or folder that is refused, 2 for a wrong command line.
struct BakeRun {
    int status = -1;
    std::string output; // stdout and stderr together
};

// Single quotes make the shell take spaces and special characters literally; the text itself must
// not contain one.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Runs quor-bake with the arguments, in the folder `in` when one is given.
BakeRun bake(const std::string& arguments, const std::string& in = "") {
    BakeRun run;
    const std::string command = (in.empty() ? "" : "cd " + quoted(in) + " && ") +
                                std::string(QUOR_BAKE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Keyed by file name, so two folders compare equal only when they hold the same names with the
// same bytes, whatever order the directory is listed in.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = readText(e.path().string());
    return files;
}

// Copying the bytes avoids reading floats through a char pointer that may not be aligned. Bytes
// left over after the last whole float are dropped.
std::vector<float> floatsOf(const std::string& bytes) {
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

// Twice the signed area of the triangle (x, z) corners as seen from above, with +x up the
// screen and +z to its right (the start view's frame): negative when they run clockwise.
float areaSeenFromAbove(const float* a, const float* b, const float* c) {
    // Corners at the origin, one step along +x and one step along +z run clockwise from above: 0 *
    // 0 - 1 * 1 = -1.
    return (b[2] - a[2]) * (c[0] - a[0]) - (c[2] - a[2]) * (b[0] - a[0]);
}

// Two boxes a metre apart under a sun from the side: the shadowed floor is darker.
TEST(ImportCommand, BakesAModelIntoAFolderTheViewerReads) {
    ScratchFolder dir;
    writeText(dir.file("two.mtl"), "newmtl m0\nKd 0.8 0.2 0.2\nnewmtl m1\nKd 0.2 0.2 0.8\n");
    writeText(dir.file("two.obj"),
              objBoxes({{{0, 0, 0}, {1, 2, 1}}, {{2, 0, 0}, {3, 1, 1}}}, "two.mtl"));
    const std::string out = dir.file("scene");
    const BakeRun run = bake("--import " + quoted(dir.file("two.obj")) + " --out " + quoted(out) +
                             " --bounces 1 --sky-rays 8");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("lightmap "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" charts, fill "), std::string::npos) << run.output;
    const auto files = folderContents(out);
    for (const char* name : {"Vertices.sng", "Normals.sng", "TexCoords.sng", "TextureId.sng",
                             "TexCoords2.sng", "Texture2Id.sng", "lightmap.tga", "Textures.txt"})
        EXPECT_EQ(files.count(name), 1u) << name;
    EXPECT_EQ(files.count("wall.tga"), 0u);
    const std::string settings = files.at("Scene.txt");
    EXPECT_TRUE(settings.starts_with("start ")) << settings;
    EXPECT_TRUE(settings.ends_with("\nwalk on\nlightmap_scale 2\n"))
        << settings << ": walking, the lightmap drawn doubled";
    EXPECT_NE(readText(out + "/.quor-bake-files").find("Scene.txt\n"), std::string::npos)
        << "among the baker's own files";
    const std::string list = files.at("Textures.txt");
    EXPECT_EQ(list, "texture-0.tga\ntexture-1.tga\ntexture-2.tga\n") << "two colours, the ground";
    const std::size_t vertices = files.at("Vertices.sng").size() / 12;
    EXPECT_EQ(vertices, (24u + 2u + 8u) * 3) << "the boxes and the ground to the far plane";
    EXPECT_EQ(files.at("TextureId.sng").size(), vertices * 4);
    EXPECT_EQ(files.at("TexCoords2.sng").size(), vertices * 8);
    // Runs of base texture ids: one per texture.
    const std::string& ids = files.at("TextureId.sng");
    int runs = 0;
    for (std::size_t v = 0; v < vertices; ++v)
        runs += v == 0 || ids.compare(v * 4, 4, ids, (v - 1) * 4, 4) != 0;
    EXPECT_EQ(runs, 3);
    // The viewer draws a triangle from the side where its corners run clockwise: the ground
    // (the last texture) from above, every face from the side its normals point to.
    const std::vector<float> p = floatsOf(files.at("Vertices.sng"));
    const std::vector<float> n = floatsOf(files.at("Normals.sng"));
    int groundTriangles = 0;
    for (std::size_t t = 0; t < vertices / 3; ++t) {
        const float* a = &p[9 * t];
        const float *b = a + 3, *c = a + 6;
        std::int32_t id;
        std::memcpy(&id, ids.data() + 12 * t, 4);
        if (id == 2) {
            ++groundTriangles;
            EXPECT_LT(areaSeenFromAbove(a, b, c), 0) << "ground triangle " << t;
            EXPECT_FLOAT_EQ(a[1] + b[1] + c[1], 0) << "ground triangle " << t;
        }
        // Clockwise corners seen from the drawn side: (c - a) x (b - a) points to it.
        const float u[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float v[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float facing[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 3; ++k) {
            const float* normal = &n[9 * t + 3 * k];
            EXPECT_GT(facing[0] * normal[0] + facing[1] * normal[1] + facing[2] * normal[2], 0)
                << "triangle " << t;
        }
    }
    EXPECT_EQ(groundTriangles, 2 + 8);
    // The same model and options give the same bytes.
    const std::string again = dir.file("again");
    ASSERT_EQ(bake("--import " + quoted(dir.file("two.obj")) + " --out " + quoted(again) +
                   " --bounces 1 --sky-rays 8 --threads 3")
                  .status,
              0);
    EXPECT_TRUE(folderContents(again) == files) << "any thread count, the same scene";
}

TEST(ImportCommand, BrokenFilesAreRefusedAndTheFolderStaysAsItWas) {
    ScratchFolder dir;
    const std::string out = dir.file("scene");
    fs::create_directories(out);
    // Short texts stand in for an earlier scene; a refused import must leave both files byte for
    // byte.
    writeText(out + "/Vertices.sng", "old scene");
    writeText(out + "/Log.txt", "old log");
    const float white[3] = {1, 1, 1};
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty.glb", "", ""},
        {"malformed.gltf", "{\"asset\":{\"version\":\"2.0\"}, \"meshes\": [", ""},
        {"nofaces.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", ""},
        {"buffer.gltf", gltfQuad(false, white, "gone.bin"), ""},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", ""},
    };
    const auto before = folderContents(out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file(c.name), c.text);
        const BakeRun run = bake("--import " + quoted(dir.file(c.name)) + " --out " + quoted(out));
        EXPECT_EQ(run.status, 1) << run.output;
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // output begins with the program and file name.
        EXPECT_EQ(run.output.rfind("quor-bake: " + dir.file(c.name) + ": ", 0), 0u) << run.output;
        // Exactly one line: no library warnings and no second message.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_TRUE(folderContents(out) == before);
    }
    int entries = 0;
    // Only folders are counted, because the broken model files lie here as well. The one expected
    // is the scene folder; a leftover working folder would be a second.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        entries += e.is_directory();
    EXPECT_EQ(entries, 1) << "nothing written beside the folder";
    // A folder of other things is refused before anything is baked.
    writeText(dir.file("box.obj"), objBoxes({{{0, 0, 0}, {1, 1, 1}}}));
    // The scratch folder now holds model files and a subfolder, so it is neither empty nor a scene
    // to replace.
    const BakeRun run =
        bake("--import " + quoted(dir.file("box.obj")) + " --out " + quoted(dir.path().string()));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("choose an empty or new folder"), std::string::npos) << run.output;
}

TEST(ImportCommand, TheOpeningCommandIsOneShellWordAfterTheOptions) {
    const struct {
        const char* folder;
        const char* command;
    } cases[] = {
        {"house", "quor house"},
        {"scenes/house-2.b", "quor scenes/house-2.b"},
        {"my house", "quor 'my house'"},
        {"it's", "quor 'it'\\''s'"},
        {"$(touch x)", "quor '$(touch x)'"},
        {"-x", "quor -- -x"},
        {"-x y", "quor -- '-x y'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewerCommand(c.folder), c.command);
    // A model named like an option, baked into the folder named after it.
    ScratchFolder dir;
    writeText(dir.file("-x.obj"), objBoxes({{{0, 0, 0}, {1, 1, 1}}}));
    const BakeRun run = bake("--import ./-x.obj --sky-rays 1 --bounces 0", dir.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(open it with: quor -- -x)"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(dir.file("-x/Vertices.sng")));
}

TEST(ImportCommand, OptionsAreChecked) {
    struct Case {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"--size 3", "--size needs --import FILE"},
        {"--import x.obj --size -1", "--size needs a positive length"},
        {"--import x.obj --up w", "--up needs x, -x, y, -y, z or -z"},
        {"--import x.obj --up file", "--up needs x, -x, y, -y, z or -z"},
        {"--import x.obj --unit yd", "--unit needs m, cm, mm, in or ft"},
        {"--unit cm", "--unit needs --import FILE"},
        {"--import x.obj --sun 10", "--sun needs AZIMUTH,ELEVATION"},
        {"--import x.obj --sun 10,95", "--sun needs AZIMUTH,ELEVATION"},
        {"--import x.obj --bounces many", "--bounces needs a number"},
        {"--import x.obj --lightmap-scale 3", "--lightmap-scale needs 1, 2 or 4, not '3'"},
        {"--lightmap-scale 2", "--lightmap-scale needs --import FILE"},
        {"--import x.obj --scale 2", "--scale is not for --import"},
        {"--import", "--import needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const BakeRun run = bake(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    const BakeRun help = bake("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--import FILE", "--no-ground", "--size METRES", "--up x|-x|y|-y|z|-z",
          "--unit m|cm|mm|in|ft", "--sun AZ,EL", "--bounces N", "--file-lights", "--lumel SIZE",
          "--lightmap-scale 1|2|4"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

// Whether `text` begins with the whole of `format` (as scanf reads it), its values read into
// the pointers given.
template <typename... T> bool reads(const std::string& text, const char* format, T*... values) {
    int end = -1;
    const std::string whole = std::string(format) + "%n";
    std::sscanf(text.c_str(), whole.c_str(), values..., &end);
    return end >= 0;
}

// --bench tells the stages' times, the rays of the light stage and the memory the bake took.
TEST(ImportCommand, BenchTellsRaysAndPeakMemory) {
    ScratchFolder dir;
    writeText(dir.file("box.obj"), objBoxes({{{0, 0, 0}, {1, 1, 1}}}, ""));
    const BakeRun run = bake("--import " + quoted(dir.file("box.obj")) + " --bench --sky-rays 8");
    ASSERT_EQ(run.status, 0) << run.output;
    // The output from the line that starts with `start` on.
    const auto line = [&](const std::string& start) {
        const std::size_t at = run.output.find("\n" + start);
        return at == std::string::npos ? std::string() : run.output.substr(at + 1);
    };
    long long rays = 0;
    double seconds = 0, rate = 0;
    ASSERT_TRUE(reads(line("rays: "), "rays: %lld in %lf s, %lf Mrays/s\n", &rays, &seconds, &rate))
        << run.output;
    EXPECT_GT(rays, 8 * 1000) << "eight sky rays from each of many lumels";
    // The seconds are told to a thousandth.
    EXPECT_NEAR(rate, rays / seconds / 1e6, rate * (0.0006 / seconds + 0.01) + 0.1);
    const std::string stages = line("light stages:");
    double skyRays = 0, skySeconds = 0;
    EXPECT_TRUE(
        stages.find(" sky ") != std::string::npos &&
        reads(stages.substr(stages.find(" sky ")), " sky %lf M rays %lf s", &skyRays, &skySeconds))
        << run.output;
    double times[5] = {}, serial = 0;
    EXPECT_TRUE(reads(line("import and textures"),
                      "import and textures %lf s, charts %lf s, light %lf s, files %lf s, total "
                      "%lf s\n%lf%% of the wall time on one thread\n",
                      &times[0], &times[1], &times[2], &times[3], &times[4], &serial))
        << run.output;
    int memory = 0;
    ASSERT_TRUE(reads(line("peak memory"), "peak memory %d MB", &memory)) << run.output;
    EXPECT_GT(memory, 1);
}

// Real files that nobody here made, of several formats, when Debian's test models are there.
TEST(ImportCommand, RealModelsOfSeveralFormats) {
    const fs::path models = "/usr/share/assimp/models";
    // Skipping returns from the test, so nothing below runs without the models.
    if (!fs::exists(models))
        GTEST_SKIP() << "assimp-testmodels is not installed (scripts/setup test)";
    ScratchFolder dir;
    for (const char* file : {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
                             "glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", "OBJ/spider.obj",
                             "FBX/box.fbx", "Collada/duck.dae", "BLEND/box.blend", "3DS/fels.3ds",
                             "PLY/cube.ply", "STL/Spider_binary.stl"}) {
        SCOPED_TRACE(file);
        // The extension stays in the folder name because two of the models are called BoxTextured;
        // by stem alone both would write to one folder.
        const std::string out =
            dir.file(fs::path(file).stem().string() + fs::path(file).extension().string());
        const BakeRun run = bake("--import " + quoted((models / file).string()) + " --out " +
                                 quoted(out) + " --bounces 0 --sky-rays 4");
        ASSERT_EQ(run.status, 0) << run.output;
        // 144 bytes hold four triangles. The ground accounts for two, so a scene with hardly any
        // model in it fails.
        EXPECT_GT(fs::file_size(out + "/Vertices.sng"), 12u * 3 * 4);
        // A TGA header is 18 bytes, so a larger file has data after it.
        EXPECT_GT(fs::file_size(out + "/lightmap.tga"), 18u);
    }
    // The textured box's texture shows its picture, not a flat colour.
    const std::string texture = readText(dir.file("BoxTextured.glb") + "/texture-0.tga");
    ASSERT_GT(texture.size(), 18u + 64 * 3);
    std::set<std::string> colours;
    // Looks at every 97th pixel after the header. As 97 is prime, the samples move through the
    // columns instead of staying in one, unless the width is a multiple of 97.
    for (std::size_t p = 18; p + 3 <= texture.size(); p += 3 * 97)
        colours.insert(texture.substr(p, 3));
    // A texture of one flat colour would give a single entry.
    EXPECT_GT(colours.size(), 4u);
}

// Broken files that nobody here made: one line naming the file, status 1, nothing written.
TEST(ImportCommand, RealBrokenFilesAreRefused) {
    const fs::path models = "/usr/share/assimp/models";
    if (!fs::exists(models))
        GTEST_SKIP() << "assimp-testmodels is not installed (scripts/setup test)";
    ScratchFolder dir;
    const std::string out = dir.file("scene");
    for (const char* file :
         {"glTF2/MissingBin/BoxTextured.gltf", "glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf",
          "glTF2/RecursiveNodes/RecursiveNodes.gltf", "glTF2/wrongTypes/badArray.gltf",
          "glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", "OBJ/testline.obj",
          "PLY/points.ply", "invalid/empty.3ds", "invalid/malformed.obj"}) {
        SCOPED_TRACE(file);
        const std::string path = (models / file).string();
        const BakeRun run = bake("--import " + quoted(path) + " --out " + quoted(out));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output.rfind("quor-bake: " + path + ": ", 0), 0u) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing written beside the folder";
}

} // namespace
