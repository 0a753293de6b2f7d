// A Linux program has the standard streams its starter gave it: nothing to connect or show.
#include "platform/console.h"

void useStartingConsole() {}

void showWhereStandardErrorIsUnseen(const std::string&) {}
