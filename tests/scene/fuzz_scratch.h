// A scratch folder for the harnesses that read real files.
#pragma once

#include <string>

// The folder named by QUOR_FUZZ_SCRATCH (libFuzzer ends without running exit handlers), else a
// fresh one that clearScratchFolderAtExit empties and removes at exit.
const std::string& scratchFolder();

// Removes these names from the scratch folder, and the folder itself, when the process exits
// normally (only for a folder made here).
void clearScratchFolderAtExit(const char* const* names, int count);
