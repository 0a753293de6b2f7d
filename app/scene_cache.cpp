/*
 * Maps a model file to a cached scene folder and keeps that cache within its size limit. The facts
 * about a model, its folder tree and the baker are joined into text, the text is hashed into a
 * key, and the key names both the scene folder and its lock file. The only shared state is on
 * disk: a lock file's write time records when its scene was last opened, and trimming reads that
 * time to choose what goes first. File system errors are swallowed or turned into fallback values,
 * not thrown.
 */
#include "app/scene_cache.h"

#include "platform/file_lock.h"
#include "platform/system.h"
#include "scene/file_names.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view lockSuffix = ".lock";

std::string stamp(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    const auto time = fs::last_write_time(path, error);
    if (error)
        return "missing";
    return std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

// Links are resolved, so two paths to one file give the same facts; a path that cannot be resolved
// is used as given.
std::string realPath(const std::string& path) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path : real.string();
}

// The model's folder tree: the relative name, size and time of each file, sorted.
std::vector<std::string> treeFacts(const fs::path& folder) {
    std::vector<std::string> lines;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator() && lines.size() < factsFiles;
         it.increment(error)) {
        const fs::path& path = it->path();
        // A hidden folder is skipped with all it contains: recursion must be turned off before the
        // loop's increment would enter it.
        if (path.filename().string().starts_with('.')) {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code kind;
        if (it->is_directory(kind)) {
            // Depth counts from 0, so with a limit of 3 a/b/c.png (depth 2) is listed, while the
            // folder a/b/c is not entered.
            if (it.depth() + 1 >= factsDepth)
                it.disable_recursion_pending();
        } else if (it->is_regular_file(kind)) {
            lines.push_back(fs::relative(path, folder, kind).generic_string() + " " + stamp(path));
        }
    }
    // Directory order is unspecified; unsorted, the same tree could give different keys.
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct Entry {
    std::string key;
    fs::file_time_type opened;
    std::uintmax_t bytes = 0;
};

// Keeps trimming away from anything in the cache folder that sceneKey could not have named, lock
// files included.
bool isKey(const std::string& name) {
    return name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::uintmax_t treeBytes(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        if (it->is_regular_file(kind))
            bytes += it->file_size(kind);
    }
    return bytes;
}

std::vector<Entry> cacheEntries(const fs::path& cache) {
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(cache, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (!isKey(name) || !it->is_directory(kind))
            continue;
        fs::path lock = cache / (name + std::string(lockSuffix));
        // markOpened touches the lock file, not the folder; the folder's own time serves only when
        // the lock's cannot be read.
        auto opened = fs::last_write_time(lock, kind);
        if (kind)
            opened = fs::last_write_time(it->path(), kind);
        entries.push_back({name, opened, treeBytes(it->path())});
    }
    return entries;
}

} // namespace

std::string sceneFacts(const std::string& model, const std::string& baker) {
    const std::string real = realPath(model);
    std::string facts = "model " + real + " " + stamp(real) + "\n";
    for (const std::string& line : treeFacts(fs::path(real).parent_path()))
        facts += "file " + line + "\n";
    // Not its path: the same baker copied elsewhere makes the same scenes.
    facts += "baker " + stamp(realPath(baker)) + " " + QUOR_VERSION + "\n";
    return facts;
}

std::string sceneKey(std::string_view facts) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : facts) {
        // The cast keeps a byte such as 0xE9 from being sign-extended into the upper bits where
        // char is signed. The multiplication wraps modulo 2^64, as the hash requires.
        hash ^= std::uint8_t(c);
        hash *= 1099511628211ull;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string key(16, '0');
    // Filled from the last digit backwards with leading zeros kept: a hash of 0x2f gives fourteen
    // zeros, then 2f. isKey relies on this fixed width.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        key[std::size_t(i)] = digits[hash & 15];
    return key;
}

CacheEntry cacheEntry(const std::string& cache, const std::string& key) {
    return {joinPath(cache, key), joinPath(cache, key + std::string(lockSuffix))};
}

bool sceneIsWhole(const std::string& folder) {
    return fileExists(joinPath(folder, verticesFile)) && fileExists(joinPath(folder, lightmapFile));
}

void markOpened(const CacheEntry& entry) {
    std::error_code error;
    fs::last_write_time(entry.lockFile, fs::file_time_type::clock::now(), error);
}

void trimCache(const std::string& cache, std::uintmax_t limit, const std::string& keepKey) {
    std::vector<Entry> entries = cacheEntries(cache);
    std::uintmax_t total = 0;
    for (const Entry& entry : entries)
        total += entry.bytes;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.opened < b.opened; });
    for (const Entry& entry : entries) {
        // With a 2 GiB limit and scenes of 1, 1 and 0.5 GiB, oldest first, only the first goes:
        // 2.5 falls to 1.5.
        if (total <= limit)
            break;
        // Kept even if it alone exceeds the limit, so the cache may end above it.
        if (entry.key == keepKey)
            continue;
        const CacheEntry place = cacheEntry(cache, entry.key);
        // Taken before the folder is touched, so that no scene disappears while its holder uses
        // it.
        auto lock = FileLock::take(place.lockFile, false);
        if (!lock)
            continue; // being baked or read
        removeTree(place.folder);
        // Removed while held where the system allows it (the next taker makes a new one), else
        // once given back, unless someone opened it meanwhile.
        std::error_code error;
        if (!fs::remove(place.lockFile, error)) {
            lock.reset();
            fs::remove(place.lockFile, error);
        }
        total -= entry.bytes;
    }
}

std::string makeTemporaryFolder() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error)
        return {};
    std::random_device seed;
    std::mt19937_64 random(
        seed() ^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / ("quor-bake-" + sceneKey(std::to_string(random())));
        // True only if this call made the folder; false without an error means the name was taken,
        // and another is tried.
        if (fs::create_directory(folder, error))
            return folder.string();
        if (error)
            return {};
    }
    return {};
}

void removeTree(const std::string& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
}
