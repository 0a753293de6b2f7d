// The importer's child and the baker speak in frames on a pipe (a kind, a length, the payload):
// the same on both systems, whatever starts the child (import_cage.cpp: fork;
// win32_import_cage.cpp: a second process of the baker).
#pragma once

#include "tools/bake/core/bake_log.h"
#include "tools/bake/sources/import/import_cage.h"

#include <cstdint>
#include <functional>
#include <string>

using CageJob = std::function<std::string(BakeLog&, CageChild&)>;

// The child's status when an allocation failed, whatever the reader made of the failure.
// (Not 3: that is how abort ends a Windows program.)
inline constexpr int cageOutOfMemoryStatus = 113;

// One implementation per system: the machine's memory in bytes (0 when unknown), and the
// descriptor of standard output made ready for frames.
std::uint64_t physicalMemoryBytes();
int cageChildOutput();

// The child's side: runs the job and sends its notes, then its result or its failure.
void serveCageJob(CageChild& child, const CageJob& job);

// What the frames in `bytes` say: the result's bytes (true), or the frames end without one
// (false: the child died or hung; ownCode tells whether it had left the file's reader). A
// refusal, an error or running out of memory in the child is thrown as it was.
bool resultOfFrames(std::string& bytes, const std::string& file, BakeLog& log, bool& ownCode);

// The failure of a child that ended without a result: timedOut, an out-of-memory status, or
// how it ended ("segmentation fault", "exit status 1").
CageFailure cageFailure(const std::string& file, const CageLimits& limits, bool timedOut,
                        bool outOfMemory, const std::string& howItEnded, bool ownCode);
