// Files and the process.
#pragma once

#include <string>

// The folder that holds the running executable, without a trailing separator.
std::string executableFolder();

// folder + '/' + name
std::string joinPath(const std::string& folder, const std::string& name);

// True for a regular file that is not hidden (its name does not start with a dot).
bool fileExists(const std::string& path);

// Ends the process at once, without running destructors or handlers.
[[noreturn]] void endProcess(int status);
