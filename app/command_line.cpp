#include "app/command_line.h"

#include <string_view>

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // "/?" is how Windows programs are asked for their help.
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            line.action = CommandLine::Action::help;
        } else if (arg == "--version") {
            line.action = CommandLine::Action::version;
        } else {
            return {CommandLine::Action::unknown, std::string(arg)};
        }
    }
    return line;
}

std::string usageText(const std::string& programFolder) {
    return "Usage: quor [--help | --version]\n"
           "Opens a window with a small walled courtyard and its gabled hall, drawn with\n"
           "OpenGL multitexturing (a base texture and a baked lightmap on every surface), and\n"
           "lets you walk through it. The frame rate shows at the bottom right.\n"
           "\n"
           "Keys:\n"
           "  W, S or Up, Down        walk forward, back\n"
           "  A, D or Left, Right     turn left, right\n"
           "  Q, Z                    look up, down\n"
           "  Page Up, keypad -       rise\n"
           "  Page Down, keypad +     sink\n"
           "  left button drag        look around\n"
           "  F11                     full screen on, off\n"
           "  F12                     save the frame as a PNG in the program's folder\n"
           "  F1                      show, hide the key list\n"
           "  Escape                  quit\n"
           "A right click opens a menu: Lighting (GL lighting; only the frame-rate text shows\n"
           "it) and Wireframe.\n"
           "\n"
           "Data: the ten scene files (Vertices.sng, Normals.sng, TexCoords.sng, TextureId.sng,\n"
           "TexCoords2.sng, Texture2Id.sng, wall.tga, ground.tga, roof.tga, lightmap.tga) are\n"
           "read from the program's folder, " +
           programFolder +
           ".\n"
           "Log: lines about textures that could not be loaded are appended to Log.txt in the\n"
           "same folder.\n"
           "\n"
           "  --help      show this text\n"
           "  --version   show the version\n";
}

std::string versionText() {
    return std::string("quor ") + QUOR_VERSION + "\n";
}

int answerCommandLine(const CommandLine& line, const std::string& programFolder, std::FILE* out,
                      std::FILE* err) {
    switch (line.action) {
    case CommandLine::Action::view:
        return 0;
    case CommandLine::Action::help:
        std::fputs(usageText(programFolder).c_str(), out);
        return 0;
    case CommandLine::Action::version:
        std::fputs(versionText().c_str(), out);
        return 0;
    case CommandLine::Action::unknown:
        std::fprintf(err, "quor: unknown option '%s'\n", line.unknownArgument.c_str());
        std::fputs(usageText(programFolder).c_str(), err);
        return 2;
    }
    return 2;
}
