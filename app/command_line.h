// What the command line asks for: the viewer (no argument), its usage, or its version.
#pragma once

#include <cstdio>
#include <string>

struct CommandLine {
    enum class Action { view, help, version, unknown };
    Action action = Action::view;
    std::string unknownArgument; // the first argument that is not an option of the viewer
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The usage text: what the viewer shows, its keys and menu, and where it reads its data and
// writes its log (the program's folder).
std::string usageText(const std::string& programFolder);

// "quor VERSION".
std::string versionText();

// Prints what the command line asks for and returns the exit status; the viewer itself is the
// caller's (Action::view prints nothing and returns 0).
int answerCommandLine(const CommandLine& line, const std::string& programFolder, std::FILE* out,
                      std::FILE* err);
