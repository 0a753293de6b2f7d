// The first bytes of a file, or of an entry of a zip archive: where a model file's header
// states what Assimp does not pass on (3MF's and AMF's unit).
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t headBytes = 4096;

// The first headBytes of the file; empty when it cannot be read.
std::string fileHead(const std::string& path);

// The first headBytes, inflated, of the archive's first entry whose name ends with `suffix`
// (every entry when empty); empty when the file is no zip archive or the entry cannot be read.
std::string archiveEntryHead(const std::string& path, const std::string& suffix);
