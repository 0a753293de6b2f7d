// The diagnostic log, Log.txt beside the executable.
#pragma once

#include <string>
#include <string_view>

// Appends message and CR LF to folder/Log.txt, opening and closing the file.
void writeLog(const std::string& folder, std::string_view message);
