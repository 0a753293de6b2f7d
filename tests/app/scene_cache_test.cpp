// The cache of baked scenes: what makes a model's key change, and which entries go when the
// cache is full.
#include "app/scene_cache.h"

#include "platform/file_lock.h"
#include "platform/system.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The file's time becomes the present, so a caller that needs a set age must call setTime after
// this, not before.
void write(const std::string& path, const std::string& text) {
    writeFile(path, Bytes(text.begin(), text.end()));
}

void setTime(const std::string& path, int secondsAgo) {
    // Static, so that every call counts back from one moment. The same secondsAgo then gives the
    // same file time each time, which the key test needs when it restores its files.
    static const fs::file_time_type now = fs::file_time_type::clock::now();
    fs::last_write_time(path, now - std::chrono::seconds(secondsAgo));
}

TEST(SceneCache, theKeyChangesWithTheModelItsFilesAndTheBaker) {
    TempFolder folder;
    const std::string model = folder.file("house.obj");
    const std::string baker = folder.file("quor-bake");
    // Puts contents and times back to one known state before each case. It does not delete files
    // that a case added; the loop does that.
    const auto setUp = [&] {
        write(model, "v 0 0 0\n");
        write(folder.file("house.mtl"), "newmtl a\n");
        fs::create_directories(folder.file("textures"));
        write(folder.file("textures") + "/wall.png", "png");
        write(baker, "baker");
        for (const std::string& path :
             {model, folder.file("house.mtl"), baker, folder.file("textures") + "/wall.png"})
            setTime(path, 100);
    };
    setUp();
    const std::string key = sceneKey(sceneFacts(model, baker));
    // Sixteen characters, the same length as the entry names used in the trimming test below.
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(sceneKey(sceneFacts(model, baker)), key) << "the same files, the same key";
    const std::string inner = folder.file("textures") + "/wall.png";
    const struct {
        const char* what;
        std::function<void()> change;
        bool changes;
    } cases[] = {
        {"the model touched", [&] { setTime(model, 10); }, true},
        {"the model rewritten",
         [&] {
             // Both texts are 8 bytes long and the time is put back to 100 seconds ago, so size
             // and time match the first state and the key stays equal although a digit differs.
             write(model, "v 0 0 1\n");
             setTime(model, 100);
         },
         false},
        {"its material grown", [&] { write(folder.file("house.mtl"), "newmtl ab\n"); }, true},
        {"a texture in a subfolder touched", [&] { setTime(inner, 5); }, true},
        {"a new file beside it", [&] { write(folder.file("roof.png"), "png"); }, true},
        {"a hidden file beside it", [&] { write(folder.file(".directory"), "x"); }, false},
        {"a new baker", [&] { setTime(baker, 1); }, true},
    };
    // Each case starts from the state that gave the first key, so a difference can come only from
    // its own change.
    for (const auto& c : cases) {
        setUp();
        c.change();
        // Same size and time: the bytes are not read (rewriting in the same second is rare).
        EXPECT_EQ(sceneKey(sceneFacts(model, baker)) != key, c.changes) << c.what;
        // Left in place, roof.png would alter the key in the cases that follow. Removing a file
        // that is not there is no error, so both calls can run after every case.
        fs::remove(folder.file("roof.png"));
        fs::remove(folder.file(".directory"));
    }
    // The model by another name of the same file.
    setUp();
    // The path takes a detour through textures and back, yet the key is equal: it does not depend
    // on how the model's path is spelled.
    EXPECT_EQ(sceneKey(sceneFacts(folder.file("textures") + "/../house.obj", baker)), key);
}

// Presence alone decides: both files are written empty and still count, while geometry without a
// lightmap does not.
TEST(SceneCache, aWholeSceneHasItsGeometryAndItsLightmap) {
    TempFolder folder;
    EXPECT_FALSE(sceneIsWhole(folder.path()));
    write(folder.file("Vertices.sng"), "");
    EXPECT_FALSE(sceneIsWhole(folder.path()));
    write(folder.file("lightmap.tga"), "");
    EXPECT_TRUE(sceneIsWhole(folder.path()));
}

// Entries of the given sizes, opened the given seconds ago.
void makeEntry(const std::string& cache, const std::string& key, std::size_t bytes,
               int openedSecondsAgo) {
    const CacheEntry entry = cacheEntry(cache, key);
    fs::create_directories(entry.folder);
    write(joinPath(entry.folder, "lightmap.tga"), std::string(bytes, 'x'));
    write(entry.lockFile, "");
    // The lock file's time stands for when the entry was last opened. It is set last because
    // writing the file would stamp it with the present.
    setTime(entry.lockFile, openedSecondsAgo);
}

// Plain files in the cache folder are skipped, so only folders are compared.
std::set<std::string> keysLeft(const std::string& cache) {
    std::set<std::string> keys;
    for (const auto& item : fs::directory_iterator(cache))
        if (item.is_directory())
            keys.insert(item.path().filename().string());
    return keys;
}

TEST(SceneCache, theLeastRecentlyOpenedGoFirstUntilTheCacheFits) {
    TempFolder cache;
    const std::string a = "000000000000000a", b = "000000000000000b", c = "000000000000000c",
                      d = "000000000000000d";
    makeEntry(cache.path(), a, 400, 400); // the oldest
    makeEntry(cache.path(), b, 400, 300);
    makeEntry(cache.path(), c, 400, 200);
    makeEntry(cache.path(), d, 400, 100); // the newest
    fs::create_directories(cache.file("not-an-entry"));
    // These 4000 bytes would push the total far past every bound used here if they counted. The
    // folder must survive each trim and leave the sums untouched.
    write(cache.file("not-an-entry") + "/big", std::string(4000, 'x'));

    // Four entries of 400 bytes make exactly 1600, so a total equal to the bound still fits.
    trimCache(cache.path(), 1600, d); // fits: nothing goes
    EXPECT_EQ(keysLeft(cache.path()), (std::set<std::string>{a, b, c, d, "not-an-entry"}));

    markOpened(cacheEntry(cache.path(), a)); // opened now: a is the newest
    // Without the mark, a and b would go. Now b is the oldest: removing it leaves 1200, removing c
    // leaves 800, which is under 900, so trimming stops there.
    trimCache(cache.path(), 900, d);
    EXPECT_EQ(keysLeft(cache.path()), (std::set<std::string>{a, d, "not-an-entry"}));
    // An entry's lock file goes along with its folder.
    EXPECT_FALSE(pathExists(cacheEntry(cache.path(), b).lockFile));

    // The entry being opened stays even when it alone passes the bound; one held stays too.
    const auto held = FileLock::take(cacheEntry(cache.path(), a).lockFile, false);
    // The remaining 800 bytes are over the bound, but d is named as the entry in use and a has its
    // lock held, so the cache stays too big. The lock object has to live until this call is over.
    trimCache(cache.path(), 100, d);
    EXPECT_EQ(keysLeft(cache.path()), (std::set<std::string>{a, d, "not-an-entry"}));
}

TEST(SceneCache, aTemporaryFolderIsNewEachTimeAndGoesWhole) {
    // Both folders exist at the same time, so the names must differ.
    const std::string one = makeTemporaryFolder(), two = makeTemporaryFolder();
    ASSERT_FALSE(one.empty());
    EXPECT_NE(one, two);
    EXPECT_EQ(pathKind(one), PathKind::folder);
    // A nested file makes the removal recursive: a plain directory delete would fail on a folder
    // that is not empty.
    fs::create_directories(one + "/scene");
    write(one + "/scene/Vertices.sng", "x");
    removeTree(one);
    removeTree(two);
    EXPECT_EQ(pathKind(one), PathKind::missing);
    EXPECT_EQ(pathKind(two), PathKind::missing);
    removeTree(one); // already gone: nothing happens
}

} // namespace
