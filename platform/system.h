// Files and the process.
#pragma once

#include <string>

// The folder that holds the running executable, without a trailing separator.
std::string executableFolder();

// folder + '/' + name; a folder that already ends in a separator gets none more.
std::string joinPath(const std::string& folder, const std::string& name);

// What a path names: nothing (or nothing that can be looked up), a folder, or something else.
enum class PathKind { missing, folder, other };
PathKind pathKind(const std::string& path);

// True for a regular file that is not hidden (its name does not start with a dot).
bool fileExists(const std::string& path);

// Ends the process at once, without running destructors or handlers.
[[noreturn]] void endProcess(int status);
