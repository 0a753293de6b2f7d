// The program's only entry: answer --help or --version, or create the main window on the scene
// folder (or a model file's scene) and run its load event.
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
    if (const std::string problem = sceneFolderProblem(line); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        showWhereStandardErrorIsUnseen(problem);
        return 2;
    }
    if (const std::optional<std::string> model = modelFile(line)) {
        FrmMain form;
        form.loadModel(*model);
        return 0;
    }
    FrmMain form(line.sceneFolder ? *line.sceneFolder : executableFolder());
    form.load();
    return 0;
}
