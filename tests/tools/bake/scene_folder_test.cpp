// Scene folders as quor-bake writes them on Linux, run as a user runs it: where DIR really is,
// which files are the baker's, what is refused before the bake, and what a signal leaves.
#include "test_models.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;
constexpr auto bound = std::chrono::seconds(60);

struct BakeRun {
    int status = -1; // the exit status, or -1 after a signal
    int signal = 0;
    std::string output; // stdout and stderr together
};

// Starts quor-bake with `arguments`; `inChild` runs in the child before it starts.
pid_t startBake(const std::vector<std::string>& arguments, const std::string& output,
                const std::function<void()>& inChild = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        // As from a terminal, whatever this test inherited.
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            signal(sig, SIG_DFL);
        if (inChild)
            inChild();
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv{const_cast<char*>(QUOR_BAKE)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUOR_BAKE, argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the process to end (or with `stopped`, to stop), within the bound.
int waitFor(pid_t pid, bool stopped = false) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(pid, &status, WNOHANG | (stopped ? WUNTRACED : 0));
        if (done == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "quor-bake did not " << (stopped ? "stop" : "end") << " in time";
    return status;
}

BakeRun finish(pid_t pid, const std::string& output) {
    const int status = waitFor(pid);
    BakeRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.output = readText(output);
    return run;
}

BakeRun bake(const ScratchFolder& dir, const std::vector<std::string>& arguments,
             const std::function<void()>& inChild = {}) {
    const std::string output = dir.file("output.txt");
    return finish(startBake(arguments, output, inChild), output);
}

// The standard scene, quickly: one sky ray.
std::vector<std::string> standardBake(const std::string& out) {
    return {"--sky-rays", "1", "--out", out};
}

// Every entry's kind and bytes (a FIFO as "fifo", a link as its target), by name.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink())
            entries[name] = "link " + fs::read_symlink(e.path()).string();
        else if (e.is_fifo())
            entries[name] = "fifo";
        else if (e.is_directory())
            entries[name] = "folder";
        else
            entries[name] = readText(e.path().string());
    }
    return entries;
}

// An old scene as an earlier baker left it: the ten names and a Textures.txt, no list.
void writeOldScene(const std::string& folder) {
    fs::create_directories(folder);
    for (const char* name :
         {"Vertices.sng", "Normals.sng", "TexCoords.sng", "TextureId.sng", "TexCoords2.sng",
          "Texture2Id.sng", "wall.tga", "ground.tga", "roof.tga", "lightmap.tga"})
        writeText(folder + "/" + name, std::string("old ") + name);
    writeText(folder + "/Textures.txt", "texture-0.tga\n");
    writeText(folder + "/texture-0.tga", "old texture");
}

bool hasHiddenFolder(const fs::path& parent) {
    for (const auto& e : fs::directory_iterator(parent))
        if (e.path().filename().string().find(".new-") != std::string::npos)
            return true;
    return false;
}

void runAsNobody() {
    if (getuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
        _exit(126);
}

TEST(SceneFolder, DirIsWhereTheKernelSeesIt) {
    ScratchFolder dir;
    // X/missing/.. names X as text, but no folder to the kernel: refused, X untouched.
    const std::string x = dir.file("X");
    fs::create_directories(x + "/sub");
    writeText(x + "/a.tga", "mine");
    writeText(x + "/b.sng", "mine too");
    const auto before = contents(x);
    BakeRun run = bake(dir, standardBake(x + "/missing/.."));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(x + "/missing/.."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(": No such file or directory"), std::string::npos) << run.output;
    EXPECT_TRUE(contents(x) == before);

    // A `..` after a link climbs from the link's target: the scene lands beside that.
    fs::create_directories(dir.file("far/inner"));
    fs::create_directories(dir.file("near"));
    fs::create_symlink(dir.file("far/inner"), dir.file("near/link"));
    run = bake(dir, standardBake(dir.file("near/link/../scene")));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir.file("far/scene/Vertices.sng")));
    EXPECT_FALSE(fs::exists(dir.file("near/scene")));

    // A linked DIR stays a link, and its target gets the scene, its mode and owner kept.
    const std::string real = dir.file("far/real");
    writeOldScene(real);
    ASSERT_EQ(chmod(real.c_str(), 0700), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(real.c_str(), nobody, nobody), 0);
    }
    fs::create_symlink(real, dir.file("near/scene"));
    run = bake(dir, standardBake(dir.file("near/scene")));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(dir.file("near/scene")));
    EXPECT_NE(readText(real + "/Vertices.sng"), "old Vertices.sng");
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, root ? nobody : geteuid());
    EXPECT_EQ(st.st_gid, root ? nobody : getegid());
    EXPECT_FALSE(hasHiddenFolder(dir.file("far")));
    EXPECT_FALSE(hasHiddenFolder(dir.file("near")));
}

TEST(SceneFolder, OnlyTheBakersOwnFilesAreReplaced) {
    ScratchFolder dir;
    writeText(dir.file("box.obj"), objBoxes({{{0, 0, 0}, {1, 1, 1}}}));
    const std::string scene = dir.file("scene");
    // A scene with the baker's list, then the user's files beside it, named like the scene's.
    BakeRun run = bake(dir, {"--import", dir.file("box.obj"), "--out", scene, "--sky-rays", "1",
                             "--bounces", "0"});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(fs::exists(scene + "/texture-0.tga"));
    const std::string old = dir.file("old");
    writeOldScene(old);
    for (const std::string& folder : {scene, old}) {
        SCOPED_TRACE(folder);
        writeText(folder + "/my-painting.tga", "a painting");
        writeText(folder + "/notes.md", "notes");
        ASSERT_EQ(mkfifo((folder + "/pipe.sng").c_str(), 0600), 0);
        fs::create_symlink("my-painting.tga", folder + "/also.tga");
        run = bake(dir, standardBake(folder));
        ASSERT_EQ(run.status, 0) << run.output;
        const auto after = contents(folder);
        EXPECT_EQ(after.at("my-painting.tga"), "a painting");
        EXPECT_EQ(after.at("notes.md"), "notes");
        EXPECT_EQ(after.at("pipe.sng"), "fifo");
        EXPECT_EQ(after.at("also.tga"), "link my-painting.tga");
        EXPECT_NE(after.at("Vertices.sng").substr(0, 4), "old ");
        EXPECT_EQ(after.count("wall.tga"), 1u);
        // The earlier scene's own files that this one does not write are gone.
        EXPECT_EQ(after.count("texture-0.tga"), 0u);
        EXPECT_EQ(after.count("Textures.txt"), 0u);
        EXPECT_EQ(after.count(".quor-bake-files"), 1u);
        EXPECT_EQ(after.size(), 10u + 5u);
    }
}

TEST(SceneFolder, RefusedBeforeTheBakeWithTheReason) {
    ScratchFolder dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string scene = dir.file("scene");
    writeOldScene(scene);
    writeText(dir.file("file"), "a file");
    const std::string locked = dir.file("locked");
    fs::create_directories(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    // As a user who may not write there; root may write anything.
    ASSERT_EQ(chmod(scene.c_str(), 0555), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(scene.c_str(), nobody, nobody), 0);
    }
    struct Case {
        std::string out, says;
    } cases[] = {
        {scene, scene + ": Permission denied"},
        {locked + "/new", "beside " + locked + "/new: Permission denied"},
        {dir.file("file"), dir.file("file") + " is not a folder"},
        {dir.file("gone/new"), "its folder " + dir.file("gone") + " is not there"},
    };
    if (bake(dir, {"--help"}, runAsNobody).status != 0)
        GTEST_SKIP() << "the baker cannot be run as user " << nobody << " here";
    fs::remove(dir.file("output.txt"));
    const auto before = contents(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const BakeRun run = bake(dir, standardBake(c.out), runAsNobody);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(".new-"), std::string::npos) << run.output;
        fs::remove(dir.file("output.txt"));
        EXPECT_TRUE(contents(dir.path()) == before);
        EXPECT_TRUE(fs::is_empty(locked));
    }
}

// A write that fails on the way names DIR and the reason, and leaves DIR as it was.
TEST(SceneFolder, AWriteThatFailsLeavesNothing) {
    ScratchFolder dir;
    const std::string scene = dir.file("scene");
    writeOldScene(scene);
    const auto before = contents(scene);
    const BakeRun run = bake(dir, standardBake(scene), [] {
        const rlimit oneMegabyte{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &oneMegabyte);
    });
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write " + scene + "/"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(": File too large"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(".new-"), std::string::npos) << run.output;
    EXPECT_TRUE(contents(scene) == before);
    EXPECT_FALSE(hasHiddenFolder(dir.path()));
}

TEST(SceneFolder, RunningOutOfMemoryIsSaidSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    ScratchFolder dir;
    const std::string scene = dir.file("scene");
    const BakeRun run = bake(dir, {"--scale", "12", "--threads", "2", "--out", scene}, [] {
        const rlimit addressSpace{800 << 20, 800 << 20};
        setrlimit(RLIMIT_AS, &addressSpace);
    });
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("quor-bake: out of memory while baking the scene (scale 12, " +
                              scene + ")"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(scene));
    EXPECT_FALSE(hasHiddenFolder(dir.path()));
}

// A small file system of its own: full before the bake, filled by it, read-only.
TEST(SceneFolder, FullAndReadOnlyFileSystems) {
    ScratchFolder dir;
    const std::string disk = dir.file("disk");
    fs::create_directories(disk);
    if (mount("quor-test", disk.c_str(), "tmpfs", 0, "size=3m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string scene = disk + "/scene";
    // The standard scene's 5.6 MB do not fit in 3: the write fails with the reason.
    BakeRun run = bake(dir, standardBake(scene));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write " + scene + "/"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(": No space left on device"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(".new-"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(disk));
    // Full before the bake: refused at once.
    writeText(disk + "/filler", std::string(2700 << 10, 'x'));
    run = bake(dir, standardBake(scene));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write beside " + scene + ": No space left on device"),
              std::string::npos)
        << run.output;
    fs::remove(disk + "/filler");
    ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    run = bake(dir, standardBake(scene));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write beside " + scene + ": Read-only file system"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::is_empty(disk));
}

// Stops the bake after its first file, sends `sig`, and returns how it ended.
BakeRun signalledInTheWritePhase(const ScratchFolder& dir, const std::vector<std::string>& args,
                                 int sig) {
    const std::string output = dir.file("output.txt");
    const pid_t pid =
        startBake(args, output, [] { setenv("QUOR_BAKE_STOP_WHILE_WRITING", "1", 1); });
    const int status = waitFor(pid, true);
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(hasHiddenFolder(dir.path())) << "stopped while writing";
    kill(pid, sig);
    kill(pid, SIGCONT);
    return finish(pid, output);
}

TEST(SceneFolder, SignalsInTheWritePhaseLeaveNothing) {
    ScratchFolder dir;
    writeText(dir.file("box.obj"), objBoxes({{{0, 0, 0}, {1, 1, 1}}}));
    const std::string scene = dir.file("scene");
    writeOldScene(scene);
    writeText(scene + "/Log.txt", "the viewer's log");
    const auto before = contents(scene);
    struct Case {
        int sig;
        std::vector<std::string> args;
    } cases[] = {
        {SIGINT, standardBake(scene)},
        {SIGTERM, {"--import", dir.file("box.obj"), "--out", scene, "--sky-rays", "1"}},
        {SIGHUP, standardBake(scene)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.sig));
        const BakeRun run = signalledInTheWritePhase(dir, c.args, c.sig);
        EXPECT_EQ(run.signal, c.sig) << "ends as the signal ends it: " << run.output;
        EXPECT_FALSE(hasHiddenFolder(dir.path()));
        EXPECT_TRUE(contents(scene) == before);
    }
}

TEST(SceneFolder, HiddenFoldersOfKilledBakesAreRemovedByTheNext) {
    ScratchFolder dir;
    const std::string scene = dir.file("scene");
    writeOldScene(scene);
    writeText(scene + "/Log.txt", "the viewer's log");
    // SIGKILL cannot be caught: the hidden folder stays.
    const BakeRun killed = signalledInTheWritePhase(dir, standardBake(scene), SIGKILL);
    EXPECT_EQ(killed.signal, SIGKILL);
    ASSERT_TRUE(hasHiddenFolder(dir.path()));
    // One of a bake that still runs (this process), one with a file that is not the baker's,
    // and one after the swap (the old scene, with a second link to the viewer's log).
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string running = dir.file(".scene.new-" + std::to_string(getpid()) + "-0");
    const std::string foreign = dir.file(".scene.new-" + std::to_string(gone) + "-0");
    const std::string swapped = dir.file(".scene.new-" + std::to_string(gone) + "-1");
    for (const std::string& hidden : {running, foreign, swapped})
        writeOldScene(hidden);
    writeText(foreign + "/letter.txt", "dear");
    fs::create_hard_link(scene + "/Log.txt", swapped + "/Log.txt");
    const BakeRun run = bake(dir, standardBake(scene));
    EXPECT_EQ(run.status, 0) << run.output;
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left,
              (std::set<std::string>{"scene", "output.txt", fs::path(running).filename().string(),
                                     fs::path(foreign).filename().string()}));
    EXPECT_EQ(readText(scene + "/Log.txt"), "the viewer's log");
    const BakeRun help = bake(dir, {"--help"});
    EXPECT_NE(help.output.find(".DIR.new-PID-N"), std::string::npos);
    EXPECT_NE(help.output.find("the next bake into DIR removes it"), std::string::npos);
}

} // namespace
