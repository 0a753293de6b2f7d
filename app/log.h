// The diagnostic log, Log.txt beside the executable.
#pragma once

#include <string>
#include <string_view>

// Appends message and CR LF to folder/Log.txt, opening and closing the file, and writes the
// message and a line feed to standard error. Only a regular (or missing) Log.txt is written, and
// only whole lines; an empty folder (there is no place for the log) writes standard error alone.
void writeLog(const std::string& folder, std::string_view message);
