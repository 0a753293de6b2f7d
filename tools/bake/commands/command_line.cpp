/*
 * Turns the arguments into a CommandLine record and writes the --help text, both from one table of
 * options. parseCommandLine finds an argument's row and lets its apply function store the value;
 * checks that need the whole line, such as options of the wrong bake, wait until the loop is done.
 * usageText walks the same table and takes defaults from a fresh record, so the help follows the
 * parser. Input that is refused ends in a UsageError.
 */
#include "tools/bake/commands/command_line.h"

#include "tools/bake/sources/import/units.h"
#include "tools/bake/sources/import/up_axis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace {

const char* const intro =
    "Usage: quor-bake [options]\n"
    "       quor-bake --import FILE [--out DIR] [import options]\n"
    "Builds the scene and writes the viewer's ten data files: Vertices.sng, Normals.sng,\n"
    "TexCoords.sng, TextureId.sng, TexCoords2.sng, Texture2Id.sng, wall.tga, ground.tga,\n"
    "roof.tga and lightmap.tga. The same options give the same bytes on every run.\n"
    "With --import, bakes a model file (glTF, GLB, OBJ, FBX, Collada, 3DS, .blend, IFC, PLY,\n"
    "STL and every other format Assimp reads) into a scene folder that the viewer opens\n"
    "with 'quor DIR': the six .sng files, its base textures with Textures.txt, lightmap.tga,\n"
    "and Scene.txt with the scale the lightmap is drawn at.\n";

const char* const sceneFolders =
    "Scene folders (Linux): DIR must be new, empty or a scene folder, in a folder that\n"
    "exists; a symbolic link is followed to its folder. It is checked before the bake\n"
    "(permission, a read-only or full file system) and replaced whole at the end: the\n"
    "files are written into a hidden folder beside it, .DIR.new-PID-N, that is then\n"
    "swapped in, with DIR's mode, owner and every file the baker did not write (its list\n"
    "is .quor-bake-files), so that a failure leaves DIR as it was. Ctrl-C, SIGTERM and\n"
    "SIGHUP remove the hidden folder; a bake killed otherwise (SIGKILL, a crash, a power\n"
    "cut) can leave it behind, and the next bake into DIR removes it.\n"
    "\n"
    "On Windows (quor-bake.exe) the same, but the swap is two renames: DIR steps aside to\n"
    "a hidden folder of the bake, then the new folder takes its name, so for a moment\n"
    "there is no DIR; DIR keeps its access rules rather than a mode and owner, and\n"
    "Ctrl+C, Ctrl+Break or closing the console remove the hidden folder. The model is\n"
    "read by a second quor-bake.exe in a job object bounded in memory and time.\n";

// Takes whole decimal numbers from 1 to 4096. The test of *text refuses an empty string and that
// of *end whatever is left after the digits, so "8x" fails. A number too large for long comes back
// from strtol as the largest long, which the range refuses, so the cast to int loses nothing.
int positiveNumber(const char* text, const char* option) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 1 || value > 4096)
        throw UsageError(std::string(option) + " needs a positive number, not '" + text + "'");
    return static_cast<int>(value);
}

float positiveMetres(const char* text, const char* option) {
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // Written as !(value > 0) so that "nan", which strtof reads, is refused: comparisons with NaN
    // are false. Infinity fails the upper bound.
    if (!*text || *end || !(value > 0) || value > 1e6f)
        throw UsageError(std::string(option) + " needs a positive length in metres, not '" + text +
                         "'");
    return value;
}

void parseSun(const char* text, LightOptions& light) {
    char* end = nullptr;
    const float azimuth = std::strtof(text, &end);
    char* rest = nullptr;
    // Read only when the azimuth stopped at a comma; otherwise rest stays null and the test below
    // refuses the text. For 135,40 end stands at the comma and rest at the terminating null.
    const float elevation = *end == ',' ? std::strtof(end + 1, &rest) : 0;
    // Here end == text means no azimuth, rest == end + 1 no elevation and *rest trailing text. The
    // azimuth may be any finite angle, negative or past 360 too; the elevation's range is negated
    // as a whole so that NaN fails.
    if (end == text || *end != ',' || !rest || rest == end + 1 || *rest ||
        !std::isfinite(azimuth) || !(elevation >= 0 && elevation <= 90))
        throw UsageError(std::string("--sun needs AZIMUTH,ELEVATION in degrees (elevation 0 to "
                                     "90), not '") +
                         text + "'");
    // Stored only after every check, so a refused text leaves light as it was.
    light.sunAzimuth = azimuth;
    light.sunElevation = elevation;
}

// Unlike positiveNumber this accepts 0. As strtol also gives 0 for an empty string, only the test
// of *text tells the two apart.
int bounceCount(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 16)
        throw UsageError(std::string("--bounces needs a number from 0 to 16, not '") + text + "'");
    return static_cast<int>(value);
}

// A stream drops trailing zeros: 45 reads "45", where std::to_string would give "45.000000".
std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Which bake takes an option.
enum class Scope { both, standard, import };

// One row of the table: parseCommandLine matches name and calls apply, describe prints the rest.
// An option that excludes others, or that both bakes share, may also need a line at the end of
// parseCommandLine.
struct Option {
    const char* name;
    const char* value; // its value's name in --help; nullptr for a switch
    Scope scope;
    const char* help;
    // The default, as --help tells it from a fresh record; nullptr where the help says it.
    std::string (*shown)(const CommandLine&);
    // A switch gets nullptr, other options the argument after their name.
    void (*apply)(CommandLine&, const char* value);
};

// Every option, in --help's order.
const Option options[] = {
    {"--out", "DIR", Scope::both,
     "the scene folder to write the files into (default: the current folder; with --import, "
     "one named after the model in the current folder); see Scene folders",
     nullptr,
     [](CommandLine& c, const char* v) {
         c.out = v;
         // Tells a folder the user named from the default one, which an import must not take over.
         c.outGiven = true;
     }},
    {"--scale", "N", Scope::standard,
     "lay out N x N copies of the place, a larger scene of the same kind for performance "
     "work; where the lightmap would pass 8192 x 8192 lumels, the lumels are made coarser and "
     "their size told",
     [](const CommandLine& c) { return std::to_string(c.standard.scale); },
     [](CommandLine& c, const char* v) { c.standard.scale = positiveNumber(v, "--scale"); }},
    {"--sky-rays", "N", Scope::both, "sky rays per lumel",
     [](const CommandLine& c) { return std::to_string(c.standard.skyRays); },
     [](CommandLine& c, const char* v) { c.standard.skyRays = positiveNumber(v, "--sky-rays"); }},
    {"--bounces", "N", Scope::both,
     "bounces of light between surfaces, 0 for none; the standard scene's shade is then lit "
     "by the colour of its ground",
     [](const CommandLine& c) {
         return std::to_string(c.import.options.light.bounces) + " with --import, " +
                std::to_string(c.standard.bounces) + " for the standard scene";
     },
     [](CommandLine& c, const char* v) {
         // Both records are set, because --import may still follow on the line.
         c.standard.bounces = c.import.options.light.bounces = bounceCount(v);
     }},
    {"--threads", "N", Scope::both, "bake threads; the bytes do not change",
     [](const CommandLine& c) {
         // 0 stands for no --threads, as positiveNumber cannot return it.
         return c.threads ? std::to_string(c.threads) : std::string("one per processor");
     },
     [](CommandLine& c, const char* v) { c.threads = positiveNumber(v, "--threads"); }},
    {"--bench", nullptr, Scope::both,
     "print the bake's timings and rates, the share of its wall time on one thread, the "
     "scene's counts (vertices, triangles, charts, atlas size and fill), the rays of each "
     "light stage, 'rays: N in S s, R Mrays/s' for the whole light stage and the peak memory; "
     "files are written only when --out is given too",
     nullptr, [](CommandLine& c, const char*) { c.bench = true; }},
    {"--compare", nullptr, Scope::both,
     "like --bench, baking once on one thread and once on all (or --threads N), and print "
     "how many times faster the second was",
     nullptr, [](CommandLine& c, const char*) { c.bench = c.compare = true; }},
    {"--preview", "FILE", Scope::standard,
     "also render the view from the start position to a TGA file with a software ray "
     "caster, and print how much of it is sky",
     nullptr, [](CommandLine& c, const char* v) { c.preview = v; }},
    {"--icons", "DIR", Scope::standard,
     "also write the program's icons into DIR: quor-16.png, quor-32.png, quor-48.png, "
     "quor-icon.argb (the same pictures as the window's _NET_WM_ICON words) and quor.ico "
     "(the Windows program's icon)",
     nullptr, [](CommandLine& c, const char* v) { c.icons = v; }},
    {"--help", nullptr, Scope::both, "show this text", nullptr,
     [](CommandLine& c, const char*) { c.help = true; }},
    {"--import", "FILE", Scope::import, "the model file; its textures are looked for beside it",
     nullptr, [](CommandLine& c, const char* v) { c.import.model = v; }},
    {"--assets", "DIR", Scope::import,
     "the model may also read files in DIR's tree (such as ../textures with DIR its parent "
     "folder); otherwise only those in its own folder and below it are read, and a reference "
     "elsewhere (an absolute path, a climbing .., a link out, a device) is refused with a "
     "warning; a buffer refused so fails the import",
     nullptr, [](CommandLine& c, const char* v) { c.import.options.import.assets = v; }},
    {"--size", "METRES", Scope::import,
     "make the model's largest extent this long (default: the file's own size; a model far "
     "smaller than a person or too large to see whole is scaled, and the baker says so)",
     nullptr,
     [](CommandLine& c, const char* v) {
         c.import.options.import.place.sizeMetres = positiveMetres(v, "--size");
     }},
    {"--unit", "m|cm|mm|in|ft", Scope::import,
     "the unit of the file's numbers (default: the one the file declares; for a file without "
     "units, metres unless that makes it larger than anything a person walks around, and the "
     "baker says so)",
     nullptr,
     [](CommandLine& c, const char* v) {
         c.import.options.import.place.unit = parseLengthUnit(v);
         // An empty result is a name that is no unit. It is already stored, but the throw discards
         // the whole record.
         if (!c.import.options.import.place.unit)
             throw UsageError(std::string("--unit needs m, cm, mm, in or ft, not '") + v + "'");
     }},
    {"--up", "x|-x|y|-y|z|-z", Scope::import,
     "the file's up axis (default: the one the file states; z for .blend, 3MF and AMF files; "
     "y for files that state none)",
     nullptr,
     [](CommandLine& c, const char* v) {
         const std::optional<UpAxis> up = parseUpAxis(v);
         // Only the six signed axes are values here; leaving --up out keeps the default.
         if (!up || *up == UpAxis::file)
             throw UsageError(std::string("--up needs x, -x, y, -y, z or -z, not '") + v + "'");
         c.import.options.import.up = *up;
     }},
    {"--no-ground", nullptr, Scope::import, "leave out the ground plane under the model", nullptr,
     [](CommandLine& c, const char*) { c.import.options.import.place.ground = false; }},
    {"--sun", "AZ,EL", Scope::import,
     "the sun's azimuth (degrees from +x towards +z) and elevation",
     [](const CommandLine& c) {
         return number(c.import.options.light.sunAzimuth) + "," +
                number(c.import.options.light.sunElevation) +
                ": over the left shoulder of the start view";
     },
     [](CommandLine& c, const char* v) { parseSun(v, c.import.options.light); }},
    {"--file-lights", nullptr, Scope::import, "also light with the lamps the file holds", nullptr,
     [](CommandLine& c, const char*) { c.import.options.light.modelLights = true; }},
    {"--lumel", "SIZE", Scope::import,
     "the lightmap's lumel size in metres (default: chosen from the surface area to fit an "
     "8192 x 8192 lightmap)",
     nullptr,
     [](CommandLine& c, const char* v) {
         c.import.options.lumelMetres = positiveMetres(v, "--lumel");
     }},
    {"--lightmap-scale", "1|2|4", Scope::import,
     "the viewer draws the lightmap times this (Scene.txt says so): stored divided, with a "
     "tone curve, so that interiors read and sunlit walls do not clip; 4 keeps more of the "
     "light above the sunlit walls' in coarser steps, 1 stores it as the standard scene does",
     [](const CommandLine& c) { return std::to_string(c.import.options.lightmapScale); },
     [](CommandLine& c, const char* v) {
         const std::string scale = v;
         // Compared as text, so "02" and "2.0" are refused and a single digit is left for the
         // subtraction below: '4' - '0' is 4.
         if (scale != "1" && scale != "2" && scale != "4")
             throw UsageError("--lightmap-scale needs 1, 2 or 4, not '" + scale + "'");
         c.import.options.lightmapScale = scale[0] - '0';
     }},
};

// An option's lines of --help: its name and value, then its text wrapped beside them.
void describe(std::string& text, const Option& option, const CommandLine& defaults) {
    constexpr std::size_t column = 19, width = 90;
    std::string name = std::string("  ") + option.name;
    if (option.value)
        name += std::string(" ") + option.value;
    std::string help = option.help;
    if (option.shown)
        help += " (default " + option.shown(defaults) + ")";
    // Pads the name to the column: "--size METRES" is 15 characters with its indent and gets 4
    // spaces. A name that reaches the column gets one space, as "--lightmap-scale 1|2|4" with its
    // 24 does, and its first line of text starts further right.
    std::string line = name + std::string(name.size() < column ? column - name.size() : 1, ' ');
    std::istringstream words(help);
    bool first = true;
    for (std::string word; words >> word;) {
        // While first is set the line has no word yet and takes one however long it is, so an
        // overlong word cannot leave empty lines behind. The 1 counts the space before the word,
        // so a line may fill all 90 characters.
        if (!first && line.size() + 1 + word.size() > width) {
            text += line + "\n";
            line = std::string(column, ' ');
            first = true;
        }
        line += (first ? "" : " ") + word;
        first = false;
    }
    // The loop writes a line only when the next word would overflow it, so the last one is still
    // waiting here.
    text += line + "\n";
}

} // namespace

std::string usageText() {
    const CommandLine defaults;
    std::string text = std::string(intro) + "\n";
    // Options of both bakes are described in this pass, so the import section holds only its own.
    for (const Option& option : options)
        if (option.scope != Scope::import)
            describe(text, option, defaults);
    text += "\nImport options:\n";
    for (const Option& option : options)
        if (option.scope == Scope::import)
            describe(text, option, defaults);
    text += "  --out DIR, --sky-rays N, --threads N, --bench, --compare work as above\n\n";
    return text + sceneFolders;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    const char* importOnly = nullptr; // the last option only an import takes
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const Option* option = nullptr;
        // Runs through the whole table; as the names differ, at most one row matches. "-h" has no
        // row and is led to that of --help.
        for (const Option& o : options)
            if (arg == o.name || (arg == "-h" && std::string(o.name) == "--help"))
                option = &o;
        if (!option)
            throw UsageError("unknown option '" + arg + "'", true);
        const char* value = nullptr;
        if (option->value) {
            if (i + 1 >= arguments.size())
                throw UsageError(arg + " needs a value", true);
            // The next argument is the value even if it begins with a dash, and ++i keeps the loop
            // from reading it as an option. The pointer leads into arguments, so it stays valid
            // during apply.
            value = arguments[++i].c_str();
        }
        option->apply(line, value);
        if (option->scope == Scope::import && std::string(option->name) != "--import")
            importOnly = option->name;
        // Help ends the parsing: later arguments are not looked at and the checks below are
        // skipped, though an error before it has already been thrown.
        if (line.help)
            return line;
    }
    if (!line.import.model.empty()) {
        // Tested by value, not by scope, so --scale 1 passes with --import. When several are set,
        // the first in this order is named.
        const char* standardOnly = line.standard.scale != 1 ? "--scale"
                                   : !line.preview.empty()  ? "--preview"
                                   : !line.icons.empty()    ? "--icons"
                                                            : nullptr;
        if (standardOnly)
            throw UsageError(std::string(standardOnly) + " is not for --import");
        // Empty means that --out was not given, so the standard scene's default folder does not
        // reach the import.
        line.import.out = line.outGiven ? line.out : "";
        line.import.bench = line.bench;
        line.import.compare = line.compare;
        // The row of --sky-rays writes the standard record only, so its value, default included,
        // is carried over here. Bounces must not be copied likewise: the import has its own
        // default, which a copy would overwrite.
        line.import.options.light.skyRays = line.standard.skyRays;
    } else if (importOnly) {
        // Without a model file an import option is an error, not dropped unseen.
        throw UsageError(std::string(importOnly) + " needs --import FILE");
    }
    return line;
}
