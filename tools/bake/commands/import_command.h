// quor-bake --import: baking a model file into a scene folder, or timing it.
#pragma once

#include "tools/bake/sources/import/import_bake.h"

#include <string>

struct ImportCommand {
    std::string model;
    std::string out; // empty: a folder named after the model, in the current folder
    bool bench = false, compare = false;
    ImportBakeOptions options;
};

// The folder a model's scene goes to when --out is not given.
std::string defaultSceneFolder(const std::string& model);

// The command that opens `folder` in the viewer, quoted for the shell: `quor 'my scene'`,
// and after `--` for a name that begins with a dash.
std::string viewerCommand(const std::string& folder);

// Runs the command on `threads` threads (0: one per processor); messages on stderr, figures on
// stdout. Returns the exit status.
int runImport(const ImportCommand& command, int threads);
