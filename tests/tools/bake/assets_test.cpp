// The files a model refers to are read only inside its folder's tree, or the tree --assets
// names: what lies elsewhere is refused, in Assimp's reading and in the baker's texture lookup.
#include "tools/bake/sources/import/asset_paths.h"
#include "tools/bake/sources/import/model_import.h"

#include "test_models.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// ROOT/x holds what the model must not read; the model is in ROOT/a/m.
struct Layout {
    // Members are initialised in the order they are declared, so root must stay first: the paths
    // below are built from it.
    ScratchFolder root;
    fs::path outside = root.path() / "x";
    fs::path model = root.path() / "a" / "m";
    std::string secretBuffer = (outside / "secret.bin").string();
    std::string secretPng = (outside / "secret.png").string();

    Layout() {
        fs::create_directories(outside);
        fs::create_directories(model / "sub");
        fs::create_directories(root.path() / "a" / "textures");
        writeText(secretBuffer, gltfQuadBuffer());
        writePng(secretPng, 8, 8, 0, 255, 0);
        writePng((root.path() / "a" / "textures" / "shared.png").string(), 8, 8, 0, 0, 255);
        writeText(in("in.bin"), gltfQuadBuffer());
        writeText(in("sub/deep.bin"), gltfQuadBuffer());
        // A relative link target counts from the folder that holds the link. From ROOT/a/m,
        // "../../x" is ROOT/x, so both of these links leave the model's tree although their own
        // names lie inside it.
        fs::create_symlink("../../x/secret.bin", in("link-out.bin"));
        fs::create_symlink("../../x/secret.png", in("link-out.png"));
        fs::create_symlink("sub/deep.bin", in("link-in.bin"));
        // A device that never reports an end: reading it whole would not finish.
        fs::create_symlink("/dev/zero", in("zero.bin"));
        // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
        // does. A reader that opened it before checking its kind would hang the test.
        if (mkfifo(in("fifo.bin").c_str(), 0600) != 0 || mkfifo(in("fifo.png").c_str(), 0600) != 0)
            throw std::runtime_error("cannot make a FIFO");
    }
    std::string in(const std::string& name) const { return (model / name).string(); }
    // The parent of the model's folder: it takes in a/textures but still leaves x outside.
    std::string assetsTree() const { return (root.path() / "a").string(); }
};

// Used both for the quotes in expected messages and for shell arguments. A quote inside the text
// is not escaped, so the paths given must hold none.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// The path is judged by where it leads after dots and links are followed: link-in.bin is readable,
// link-out.bin is not. Being outside counts before the kind of file, so zero.bin is "outside"
// while the FIFO in the folder is "notRegular". A folder, or an absent file even outside the tree,
// is "missing".
TEST(AssetPaths, OnlyRegularFilesInsideTheTreesAreReadable) {
    Layout l;
    const std::string folder = l.model.string() + "/";
    struct Case {
        std::string path; // as the importer joins it
        bool withAssets;
        AssetAccess expected;
    } cases[] = {
        {folder + "in.bin", false, AssetAccess::readable},
        {folder + "./sub/deep.bin", false, AssetAccess::readable},
        {folder + "sub/../in.bin", false, AssetAccess::readable},
        {folder + "link-in.bin", false, AssetAccess::readable},
        {folder + "../../x/secret.bin", false, AssetAccess::outside},
        {l.secretBuffer, false, AssetAccess::outside},
        {folder + "link-out.bin", false, AssetAccess::outside},
        {"/dev/zero", false, AssetAccess::outside},
        {folder + "zero.bin", false, AssetAccess::outside},
        {folder + "fifo.bin", false, AssetAccess::notRegular},
        {folder + "sub", false, AssetAccess::missing},
        {folder + "absent.bin", false, AssetAccess::missing},
        {folder + "../../x/absent.bin", false, AssetAccess::missing},
        {folder + "../textures/shared.png", false, AssetAccess::outside},
        {folder + "../textures/shared.png", true, AssetAccess::readable},
        {folder + "../../x/secret.bin", true, AssetAccess::outside},
        {folder + "link-out.bin", true, AssetAccess::outside},
    };
    // The same paths are checked against two sets of trees: the model's folder alone, and that
    // folder with ROOT/a added.
    const AssetFolders own = assetFolders(l.in("model.gltf"));
    const AssetFolders shared = assetFolders(l.in("model.gltf"), l.assetsTree());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.withAssets ? " with --assets" : ""));
        EXPECT_EQ(checkAsset(c.withAssets ? shared : own, c.path).access, c.expected);
    }

    // The model file itself is read wherever a link to it points.
    fs::create_symlink(l.secretBuffer, l.in("model.glb"));
    // The link model.glb leads to ROOT/x, yet it is readable, because the user named it as the
    // model. The tree rule is for what the model refers to.
    EXPECT_EQ(checkAsset(assetFolders(l.in("model.glb")), l.in("model.glb")).access,
              AssetAccess::readable);
    EXPECT_THROW(assetFolders(l.in("model.gltf"), l.in("in.bin")), ImportError)
        << "--assets names a folder";
}

// These paths need not exist: the reference is recovered from the text alone. The model's folder,
// the separator after it (slash or backslash) and a leading "./" are taken off, while the ".."
// parts stay as the model wrote them.
TEST(AssetPaths, TheReferenceIsTheTextTheModelWrote) {
    const AssetFolders assets = assetFolders("models/house/house.gltf");
    for (const char* joined :
         {"models/house/../../x.bin", "models/house\\../../x.bin", "models/house/./../../x.bin"}) {
        SCOPED_TRACE(joined);
        EXPECT_EQ(assetReference(assets, joined), "../../x.bin");
    }
    // A model named without a folder has no prefix to remove, only the "./".
    EXPECT_EQ(assetReference(assetFolders("house.gltf"), "./../x.bin"), "../x.bin");
    // The escape byte 0x1b is printed as the four characters \x1b, so a name in a model cannot
    // send control sequences to the terminal. The model is named without its folder.
    EXPECT_EQ(assetWarning(assets, "/etc/\x1b[2J", AssetAccess::outside),
              "warning: house.gltf refers to '/etc/\\x1b[2J' outside its folder: not read");
}

TEST(AssetIO, ARefusedBufferFailsTheImportNamingTheReference) {
    Layout l;
    const float white[3] = {1, 1, 1};
    struct Case {
        const char* uri;
        const char* says;
    } cases[] = {
        {"../../x/secret.bin", "refers to '../../x/secret.bin' outside its folder: not read"},
        {"link-out.bin", "refers to 'link-out.bin' outside its folder: not read"},
        {"zero.bin", "refers to 'zero.bin' outside its folder: not read"},
        {"fifo.bin", "refers to 'fifo.bin' which is no regular file: not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        // The same model file is rewritten for each case, so only the buffer's reference changes.
        writeText(l.in("quad.gltf"), gltfQuad(false, white, c.uri));
        BakeLog log(nullptr, false);
        try {
            prepareModel(l.in("quad.gltf"), {}, log);
            // Reached only when the import did not throw; without it a buffer that was wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "imported";
        } catch (const ImportError& e) {
            EXPECT_EQ(e.what(), l.in("quad.gltf") + ": " + c.says);
        }
        EXPECT_TRUE(log.notes().empty()) << "the failure is the one message";
    }
    // The same buffers inside the folder are read.
    for (const char* uri : {"in.bin", "sub/deep.bin", "link-in.bin"}) {
        SCOPED_TRACE(uri);
        writeText(l.in("quad.gltf"), gltfQuad(false, white, uri));
        BakeLog log(nullptr, false);
        // The quad is two triangles, which shows that the buffer was found and used.
        EXPECT_EQ(prepareModel(l.in("quad.gltf"), {}, log).fileTriangles, 2u);
    }
}

// Unlike a refused buffer, which holds the geometry itself, a refused material library does not
// stop the import: the geometry is in the OBJ file, so one warning is enough.
TEST(AssetIO, ARefusedMaterialLibraryIsAWarningAndTheModelKeepsItsColours) {
    Layout l;
    writeText((l.outside / "s.mtl").string(), "newmtl quad\nKd 0 1 0\n");
    writeText(l.in("q.obj"), objQuad(1, "../../x/s.mtl"));
    BakeLog log(nullptr, false);
    ImportOptions options;
    options.place.ground = false;
    PreparedModel m = prepareModel(l.in("q.obj"), options, log);
    ASSERT_EQ(log.notes().size(), 1u);
    EXPECT_EQ(log.notes()[0],
              "warning: q.obj refers to '../../x/s.mtl' outside its folder: not read");
    // The outside library sets green to 1, so any material at 0.9 or more would show that it had
    // been read.
    for (const MeshMaterial& material : m.scene.materials)
        EXPECT_LT(material.albedo.y, 0.9f) << "not the outside library's green";
}

TEST(Materials, TexturesOutsideTheTreesKeepTheSurfaceColour) {
    Layout l;
    struct Case {
        std::string reference;
        bool withAssets;
        const char* says; // empty: the texture is read
    } cases[] = {
        {l.secretPng, false, "outside its folder"},
        {"../../x/secret.png", false, "outside its folder"},
        {"link-out.png", false, "outside its folder"},
        {"/dev/zero", false, "outside its folder"},
        {"fifo.png", false, "which is no regular file"},
        {"../textures/shared.png", false, "outside its folder"},
        {"../textures/shared.png", true, ""},
        {"../../x/secret.png", true, "outside its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference + (c.withAssets ? " with --assets" : ""));
        // The colours tell the sources apart by the red byte: this material has full red, while
        // the outside picture is pure green and the shared one pure blue, both with red 0.
        writeText(l.in("q.mtl"), "newmtl quad\nKd 1 0.5 0.25\nmap_Kd " + c.reference + "\n");
        writeText(l.in("q.obj"), objQuad(1, "q.mtl"));
        BakeLog log(nullptr, false);
        ImportOptions options;
        options.place.ground = false;
        if (c.withAssets)
            options.assets = l.assetsTree();
        const PreparedModel m = prepareModel(l.in("q.obj"), options, log);
        ASSERT_EQ(m.textures.size(), 1u);
        const RgbImage& image = m.textures[0].image;
        // Tests the first character: an empty text marks the case where the texture must be read
        // without any warning.
        if (!*c.says) {
            EXPECT_TRUE(log.notes().empty());
            EXPECT_EQ(image.width, 8);
            EXPECT_EQ(image.rgb[0], 0) << "the shared picture's blue";
            // A loose bound: it tells blue from the other sources without demanding exactly 255.
            EXPECT_GT(image.rgb[2], 100);
            continue;
        }
        ASSERT_EQ(log.notes().size(), 1u);
        EXPECT_EQ(log.notes()[0], "warning: q.obj refers to " + quoted(c.reference) + " " + c.says +
                                      ": not read; its surfaces keep their colour");
        // A refused texture still leaves an image, filled from the material's colour at the
        // baker's own size instead of the picture's 8 pixels. Kd 1 gives the red byte 255.
        EXPECT_EQ(image.width, colorTextureSize);
        EXPECT_EQ(image.rgb[0], 255) << "the material's own colour, not the outside green";
    }
}

struct BakeRun {
    // Stays apart from real exit codes: run() also gives -1 when the shell did not end by exiting.
    int status = -1;
    std::string output; // stdout and stderr together
};

// Runs the command through the shell. The redirection is added at the end, so callers pass one
// simple command; in a chain it would apply to the last part only.
BakeRun run(const std::string& command) {
    BakeRun result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::array<char, 4096> buffer;
    std::size_t n;
    // The pipe is read to its end before pclose waits for the process; otherwise a command with
    // much output could block on a full pipe and never end.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// No bounces and a single sky ray keep the bake short, as these tests look at files and messages,
// not at light. The text in more is added as it stands, so the caller quotes any path in it.
std::string bakeCommand(const std::string& model, const std::string& out,
                        const std::string& more = "") {
    return std::string(QUOR_BAKE) + " --import " + quoted(model) + " --out " + quoted(out) +
           " --bounces 0 --sky-rays 1 " + more;
}

// Holds the paths of folders and links as well as files, sorted, so two snapshots compare equal
// whatever order the folder is listed in. Contents are not compared. Links to folders are listed
// but not entered.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        files.insert(e.path().string());
    return files;
}

// Lines but the progress lines ("quor-bake: reading 0%") of a slow bake.
int messageLines(const std::string& output) {
    int lines = 0;
    std::size_t start = 0;
    // A line counts when it is not blank and does not end in '%'. The length test comes first, so
    // output[end - 1] is a character of this line. Thus "quor-bake: reading 0%\nfailed\n" counts
    // 1; text after the last line end is not counted.
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines += end > start && output[end - 1] != '%';
    return lines;
}

TEST(ImportCommand, ABufferOutsideIsOneMessageAndNothingIsWritten) {
    Layout l;
    const float white[3] = {1, 1, 1};
    writeText(l.in("up.gltf"), gltfQuad(false, white, "../../x/secret.bin"));
    writeText(l.in("absolute.gltf"), gltfQuad(false, white, l.secretBuffer));
    // Taken once both models are written and before the first bake. The output folder would lie
    // inside this tree, so even an empty one left by a failed bake would show as a difference.
    const std::set<std::string> before = filesBelow(l.root.path());
    for (const char* name : {"up.gltf", "absolute.gltf"}) {
        SCOPED_TRACE(name);
        const BakeRun bake = run(bakeCommand(l.in(name), l.in("scene")));
        EXPECT_EQ(bake.status, 1) << bake.output;
        EXPECT_EQ(messageLines(bake.output), 1) << bake.output;
        // The name is turned into a std::string so that the texts are compared, not the pointers.
        const std::string reference =
            name == std::string("up.gltf") ? "../../x/secret.bin" : l.secretBuffer;
        EXPECT_NE(bake.output.find(reference), std::string::npos) << bake.output;
        EXPECT_EQ(filesBelow(l.root.path()), before) << "nothing written";
    }
    // --assets ROOT: the model may read all of ROOT's tree.
    const BakeRun shared = run(
        bakeCommand(l.in("up.gltf"), l.in("scene"), "--assets " + quoted(l.root.path().string())));
    // With the whole of ROOT allowed, the reference that was just refused is accepted, so the
    // refusals above came from the tree rule and not from a broken buffer.
    EXPECT_EQ(shared.status, 0) << shared.output;
    EXPECT_TRUE(fs::exists(l.in("scene/Vertices.sng")));
}

// Whatever the importer opens by itself, the files outside are never opened: the system calls
// of whole bakes of hostile models, as strace sees them.
TEST(ImportCommand, NoFileOutsideIsEverOpened) {
    // A trial run on a harmless command: strace may be absent or tracing forbidden, as in some
    // containers, and the test is then skipped rather than failed.
    if (run("strace -f -e trace=open,openat -o /dev/null true").status != 0)
        GTEST_SKIP() << "strace cannot trace here";
    Layout l;
    const float white[3] = {1, 1, 1};
    writeText((l.outside / "s.mtl").string(), "newmtl quad\nKd 0 1 0\n");
    writeText(l.in("up.gltf"), gltfQuad(false, white, "../../x/secret.bin"));
    writeText(l.in("link.gltf"), gltfQuad(false, white, "link-out.bin"));
    writeText(l.in("library.obj"), objQuad(1, "../../x/s.mtl"));
    // Three boxes for three materials, so one bake tries a relative path, an absolute path and a
    // link.
    writeText(l.in("textures.obj"),
              objBoxes({{{0, 0, 0}, {1, 1, 1}}, {{2, 0, 0}, {3, 1, 1}}, {{4, 0, 0}, {5, 1, 1}}},
                       "q.mtl"));
    writeText(l.in("q.mtl"), "newmtl m0\nmap_Kd ../../x/secret.png\nnewmtl m1\nmap_Kd " +
                                 l.secretPng + "\nnewmtl m2\nmap_Kd link-out.png\n");
    const std::string trace = l.root.file("trace");
    for (const char* name : {"up.gltf", "link.gltf", "library.obj", "textures.obj"}) {
        SCOPED_TRACE(name);
        // With -f, child processes and threads are traced too. Only calls that open or create
        // files are recorded, so looking a path up without opening it is allowed.
        const BakeRun bake = run("strace -f -e trace=open,openat,creat -o " + quoted(trace) + " " +
                                 bakeCommand(l.in(name), l.root.file("scene")));
        const std::string calls = readText(trace);
        // Without this check an empty trace would hold none of the names below and the test would
        // pass without proving anything.
        ASSERT_NE(calls.find("openat("), std::string::npos) << "traced";
        // The name link-out is searched for as well, because an open through the link shows the
        // link's path in the trace and not its target. An attempt that fails is also recorded, so
        // it counts too.
        for (const char* secret : {"secret.bin", "secret.png", "s.mtl", "link-out"})
            for (std::size_t at = calls.find(secret); at != std::string::npos;
                 at = calls.find(secret, at + 1)) {
                // Cuts out the whole traced call for the message. On the first line rfind finds
                // nothing and gives npos, and npos + 1 wraps to 0, the start of the text.
                const std::size_t start = calls.rfind('\n', at) + 1;
                ADD_FAILURE() << bake.output << calls.substr(start, calls.find('\n', at) - start);
            }
    }
}

} // namespace
