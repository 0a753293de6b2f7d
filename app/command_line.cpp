/*
 * Turns the program's arguments into a CommandLine, answers the ones that only want text, and
 * sorts the one path argument by what is found on disk. Parsing looks only at the spelling of the
 * arguments; sceneFolderProblem and modelFile examine the path later, each with its own pathKind
 * call. Help, version and usage errors go through answerCommandLine, which supplies both the text
 * and the exit status.
 */
#include "app/command_line.h"

#include "platform/system.h"
#include "platform/user_folders.h"

#include <string_view>

// Reads from index 1, past the program's name. An unknown option or a second path returns at once
// with that argument and no folder, while help and version only set the action and let the loop go
// on. So "--help --bogus" reports --bogus, and of "--help --version" the later one wins.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool options = true; // until "--", after which every argument is a folder
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Makes a path that begins with a dash reachable, as in "quor -- -scene"; FrmMain::onDrop
        // starts the new viewer this way. A second "--" is itself taken as a path.
        if (options && arg == "--") {
            options = false;
            // "/?" is how Windows programs are asked for their help.
        } else if (options && (arg == "--help" || arg == "-h" || arg == "/?")) {
            line.action = CommandLine::Action::help;
        } else if (options && arg == "--version") {
            // The known options have to be tested before the general dash test below, which would
            // otherwise reject them. A lone "-" is rejected there too.
            line.action = CommandLine::Action::version;
        } else if (options && arg.starts_with('-')) {
            return {CommandLine::Action::unknown, std::string(arg), {}};
        } else if (line.sceneFolder) {
            // The test is whether a path was given, not whether it has text: an empty argument
            // fills the place, and another path after it is one too many.
            return {CommandLine::Action::secondFolder, std::string(arg), {}};
        } else {
            line.sceneFolder = std::string(arg);
        }
    }
    return line;
}

namespace {

// Keeps the help readable when a user folder comes back as an empty string, which would otherwise
// print as a blank line.
std::string orNone(const std::string& folder) {
    return folder.empty() ? "(nowhere: no home folder is known)" : folder;
}

} // namespace

// The user's folders are looked up on each call, so the text names the real paths of this run.
// Limits such as 256 textures and 2 GiB, and the key names, are plain text here: a change to them
// in the code must be repeated by hand.
std::string usageText(const std::string& programFolder) {
    return "Usage: quor [DIR | FILE] [--help | --version]\n"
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
           "  F12                     save the frame as a PNG (see Files)\n"
           "  F1                      show, hide the key list\n"
           "  Escape                  quit\n"
           "A right click opens a menu: Lighting (GL lighting; only the frame-rate text shows\n"
           "it) and Wireframe.\n"
           "\n"
           "Data: the ten scene files (Vertices.sng, Normals.sng, TexCoords.sng, TextureId.sng,\n"
           "TexCoords2.sng, Texture2Id.sng, wall.tga, ground.tga, roof.tga, lightmap.tga) are\n"
           "read from DIR, or without it from the program's folder, " +
           programFolder +
           ".\n"
           "A Textures.txt there names the base textures instead, one TGA file of the folder a\n"
           "line: line 1 is texture id 0, and so on, at most 256. A Scene.txt line\n"
           "'lightmap_scale 2' (or 4) draws the lightmap doubled (quadrupled).\n"
           "Files: lines about textures that could not be loaded and Scene.txt lines that are\n"
           "ignored are appended to Log.txt in that folder, and F12 saves\n"
           "quor-YYYYMMDD-HHMMSS.png there. Where the folder cannot be written (an installed\n"
           "copy), or its Log.txt is a link or no regular file, Log.txt goes to\n"
           "  " +
           orNone(userStateFolder()) +
           "\n"
           "and the pictures to\n"
           "  " +
           orNone(userPicturesFolder()) +
           "\n"
           "\n"
           "Model files: FILE, a model (glTF, GLB, OBJ, FBX, Collada, 3DS, .blend, IFC, PLY, STL\n"
           "and the other formats quor-bake reads), is baked into a scene by quor-bake, run as a\n"
           "process of its own (the one beside the program, else the one on PATH), while the\n"
           "window shows the file's name, the stage and how far it is; Escape or closing the\n"
           "window ends the bake, leaving nothing of it. A file the baker refuses is named in a\n"
           "message box with the reason, and quor ends with status 1. Dropping a model file or a\n"
           "scene folder on the window opens it in a new window in place of this one.\n"
           "The scenes are kept in\n"
           "  " +
           orNone(userCacheFolder()) +
           "\n"
           "so that a model opens again at once; a change to the model, to a file of its folder\n"
           "or to the baker bakes it again. The least recently opened scenes are removed once\n"
           "the cache passes 2 GiB. Where the cache cannot be written, the scene is baked into a\n"
           "temporary folder that is removed at the end. Log.txt and the pictures of a model go\n"
           "to the user's folders above.\n"
           "\n"
           "  DIR         read the scene from the folder DIR and write Log.txt there\n"
           "  FILE        bake the model file FILE (or take its scene from the cache) and show it\n"
           "  --help      show this text\n"
           "  --version   show the version\n";
}

std::string versionText() {
    // The first literal is made a std::string so that + joins text; two bare literals cannot be
    // added.
    return std::string("quor ") + QUOR_VERSION + "\n";
}

// Requested text goes to out with status 0; a usage error names the argument on err, follows it
// with the whole usage text and gives 2.
int answerCommandLine(const CommandLine& line, const std::string& programFolder, std::FILE* out,
                      std::FILE* err) {
    switch (line.action) {
    case CommandLine::Action::view:
        // The same status as after help or version, so a caller must look at the action, not the
        // status, to know whether to open the viewer.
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
    case CommandLine::Action::secondFolder:
        std::fprintf(err, "quor: one scene folder or model file only, not also '%s'\n",
                     line.unknownArgument.c_str());
        std::fputs(usageText(programFolder).c_str(), err);
        return 2;
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new action is not handled above.
    return 2;
}

// The text has no line end; adding one is left to the caller.
std::string sceneFolderProblem(const CommandLine& line) {
    if (!line.sceneFolder) {
        return {};
    }
    const std::string& folder = *line.sceneFolder;
    switch (pathKind(folder)) {
    case PathKind::folder:
        return {};
    case PathKind::missing:
        return "quor: '" + folder + "' does not exist: neither a scene folder nor a model file";
    case PathKind::other:
        // Anything that exists but is no folder passes here, because modelFile takes it as a
        // model.
        return {};
    }
    return {};
}

// An empty result covers three cases: no argument, a folder, and a path that does not exist. Only
// sceneFolderProblem tells the last one apart.
std::optional<std::string> modelFile(const CommandLine& line) {
    if (line.sceneFolder && pathKind(*line.sceneFolder) == PathKind::other)
        return line.sceneFolder;
    return std::nullopt;
}
