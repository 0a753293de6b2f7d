// Where the program's standard streams lead when the system may start it without them.
#pragma once

#include <string>

// Connects the standard output and error the program was not given to the console it was
// started from, if any (a Windows program of the GUI subsystem gets none of its own); streams
// it was given (redirected, or passed on by its starter) stay as they are. Nothing on Linux.
void useStartingConsole();

// Shows the text where standard error cannot be seen (a Windows program started from Explorer
// has none): in a message box. Nothing where standard error leads somewhere, so never on Linux,
// whose desktop keeps a program's standard error in the session's log.
void showWhereStandardErrorIsUnseen(const std::string& text);
