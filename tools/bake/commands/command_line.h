// quor-bake's command line: one record of every option, read by one table that also prints
// --help with each option's default.
#pragma once

#include "tools/bake/commands/import_command.h"
#include "tools/bake/sources/courtyard/bake_scene.h"

#include <stdexcept>
#include <string>
#include <vector>

struct CommandLine {
    BakeOptions standard; // the built-in scene's bake
    ImportCommand import; // with --import FILE: the model's, sharing rays, threads, out, bench
    int threads = 0;      // either bake's; 0: one per processor
    std::string out = ".", preview, icons;
    bool outGiven = false, bench = false, compare = false, help = false;
};

// A command line that cannot be run; the message names the option. withUsage: --help's text
// should follow (an unknown option, a missing value).
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& message, bool withUsage = false)
        : std::runtime_error(message), withUsage(withUsage) {}
    bool withUsage;
};

// The arguments after the program's name. Throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The --help text: what the program does, every option with its default, the scene folders.
std::string usageText();
