// The program's only entry: answer --help or --version, or create the main window and run its
// load event.
#include "app/command_line.h"
#include "app/frm_main.h"
#include "platform/console.h"
#include "platform/system.h"

#include <cstdio>

int main(int argc, char** argv) {
    useStartingConsole();
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.action != CommandLine::Action::view) {
        return answerCommandLine(line, executableFolder(), stdout, stderr);
    }
    FrmMain form;
    form.load();
    return 0;
}
