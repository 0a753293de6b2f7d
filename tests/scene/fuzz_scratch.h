// A scratch folder for the harnesses that read real files.
#pragma once

#include <string>

// The folder named by QUOR_FUZZ_SCRATCH (libFuzzer ends without running exit handlers), else a
// fresh temporary folder, removed with what it holds when the process exits normally.
const std::string& scratchFolder();
