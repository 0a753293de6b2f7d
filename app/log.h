// The diagnostic log, Log.txt beside the executable.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* logFileName = "Log.txt";

// Appends message and CR LF to folder/Log.txt, opening and closing the file, and writes the
// message and a line feed to standard error, its control characters escaped (visibleLogText).
// Only a regular (or missing) Log.txt that is no link is written, and only whole lines; an
// empty folder (there is no place for the log) writes standard error alone.
void writeLog(const std::string& folder, std::string_view message);
