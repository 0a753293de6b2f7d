// quor-bake --import: baking a model file into a scene folder, or timing it.
#pragma once

#include "tools/bake/import_bake.h"

#include <string>

struct ImportCommand {
    std::string model;
    std::string out; // empty: a folder named after the model, in the current folder
    bool bench = false, compare = false;
    ImportBakeOptions options;
};

// The folder a model's scene goes to when --out is not given.
std::string defaultSceneFolder(const std::string& model);

// Runs the command; messages on stderr, figures on stdout. Returns the exit status.
int runImport(const ImportCommand& command);
