// What the command line asks for: the viewer (on the program's folder, a scene folder or a model
// file), its usage, or its version.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

struct CommandLine {
    enum class Action { view, help, version, unknown, secondFolder };
    Action action = Action::view;
    std::string unknownArgument;            // the first argument that the viewer does not take
    std::optional<std::string> sceneFolder; // DIR, the folder to read the scene from, or FILE
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The usage text: what the viewer shows, its keys and menu, and where it reads its data and
// writes its log and pictures (DIR, or the program's folder; the user's own folders when that
// cannot be written).
std::string usageText(const std::string& programFolder);

// "quor VERSION".
std::string versionText();

// Prints what the command line asks for and returns the exit status; the viewer itself is the
// caller's (Action::view prints nothing and returns 0).
int answerCommandLine(const CommandLine& line, const std::string& programFolder, std::FILE* out,
                      std::FILE* err);

// The "quor: ..." line for an argument that names nothing, empty when it names a folder or a
// file (or none was given).
std::string sceneFolderProblem(const CommandLine& line);

// The argument when it names something other than a folder: a model file to bake and show.
std::optional<std::string> modelFile(const CommandLine& line);
