// The scenes baked from model files, kept per user so that a model opens again without a bake.
// An entry is CACHE/KEY, the scene folder the baker writes (and swaps in whole), beside
// CACHE/KEY.lock, held while the entry is baked, read or removed, and touched whenever the
// scene is opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The cache keeps at most this many bytes of scenes: past it, the least recently opened go.
inline constexpr std::uintmax_t sceneCacheLimit = std::uintmax_t(2) << 30;

// The files of a model's folder tree that count towards its key: the baker reads only files of
// that tree (its material, textures, buffers), so every one of them is taken, down to this
// depth and up to this many.
inline constexpr int factsDepth = 3;
inline constexpr int factsFiles = 4000;

// What decides whether a scene is still the model's, a line each: the model's real path, size
// and time; the size and time of each file of its folder tree (hidden ones left out); the
// baker's size and time and the program's version.
std::string sceneFacts(const std::string& model, const std::string& baker);

// 16 hex digits of the facts' 64-bit FNV-1a hash.
std::string sceneKey(std::string_view facts);

struct CacheEntry {
    std::string folder;
    std::string lockFile;
};
CacheEntry cacheEntry(const std::string& cache, const std::string& key);

// True when the folder holds a scene that a bake finished (its geometry and lightmap).
bool sceneIsWhole(const std::string& folder);

// Notes that the entry's scene is opened now.
void markOpened(const CacheEntry& entry);

// Removes entries, least recently opened first, while the cache holds more than limit bytes;
// the entry of keepKey and those that another viewer holds stay.
void trimCache(const std::string& cache, std::uintmax_t limit, const std::string& keepKey);

// A new empty folder for one bake in the system's temporary folder; empty on failure.
std::string makeTemporaryFolder();

// Removes the folder and everything in it; nothing happens for a missing one.
void removeTree(const std::string& folder);
