// A log line's text as it is written: file names from a scene folder may hold anything.
#pragma once

#include <string>
#include <string_view>

// The text with every control character written as a visible escape (\n, \r, \t, else \xNN for
// each byte), so that a line can neither end early, forge the next line, nor send a terminal
// an escape sequence. Printable UTF-8 stays as it is, backslashes too (Windows paths); C1
// controls (U+0080 to U+009F) and bytes that are no UTF-8 are escaped byte by byte.
std::string visibleLogText(std::string_view text);
