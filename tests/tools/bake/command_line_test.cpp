// quor-bake's command line: what each option sets, the refusals, and --help from the table.
#include "tools/bake/commands/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Splits the text at spaces into the argument list that parseCommandLine takes. Runs of spaces
// give no empty words, and quotes mean nothing here, so no argument in these tests can hold a
// space.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        // The last word has no space after it. Taking the end of the text as its end makes at one
        // more than the size below, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

TEST(CommandLine, EachOptionSetsItsField) {
    const CommandLine standard =
        parseCommandLine(words("--scale 3 --sky-rays 8 --bounces 1 --threads 2 --out d --compare "
                               "--preview p.tga --icons i"));
    EXPECT_EQ(standard.standard.scale, 3);
    EXPECT_EQ(standard.standard.skyRays, 8);
    EXPECT_EQ(standard.standard.bounces, 1);
    EXPECT_EQ(standard.threads, 2);
    EXPECT_EQ(standard.out, "d");
    // The words above hold --compare but no --bench, so this line also pins that --compare turns
    // the benchmark on.
    EXPECT_TRUE(standard.outGiven && standard.bench && standard.compare);
    EXPECT_EQ(standard.preview, "p.tga");
    EXPECT_EQ(standard.icons, "i");
    // With no --import the model's name stays empty, which marks the run as one of the standard
    // scene.
    EXPECT_TRUE(standard.import.model.empty());

    // The second command line mixes options that only an import takes with ones that both bakes
    // take. --threads is read back from the command line itself, --sky-rays and --bounces from the
    // import's light options.
    const CommandLine import = parseCommandLine(
        words("--import m.obj --assets a --size 2.5 --up z --no-ground --sun 90,45 --bounces 0 "
              "--file-lights --lumel 0.1 --sky-rays 4 --threads 3 --bench"));
    const ImportBakeOptions& o = import.import.options;
    EXPECT_EQ(import.import.model, "m.obj");
    EXPECT_EQ(o.import.assets, "a");
    EXPECT_FLOAT_EQ(o.import.place.sizeMetres, 2.5f);
    EXPECT_EQ(o.import.up, UpAxis::z);
    EXPECT_FALSE(o.import.place.ground);
    EXPECT_FLOAT_EQ(o.light.sunAzimuth, 90);
    EXPECT_FLOAT_EQ(o.light.sunElevation, 45);
    EXPECT_EQ(o.light.bounces, 0);
    EXPECT_TRUE(o.light.modelLights);
    EXPECT_FLOAT_EQ(o.lumelMetres, 0.1f);
    // The options both bakes take reach the import's record.
    EXPECT_EQ(o.light.skyRays, 4);
    EXPECT_EQ(import.threads, 3);
    // Here --bench stands alone, the counterpart of the check above: it must not turn on the
    // comparison.
    EXPECT_TRUE(import.import.bench);
    EXPECT_FALSE(import.import.compare);
    EXPECT_EQ(import.import.out, "") << "no --out: a folder named after the model";

    // The unknown option after -h would raise a UsageError if it were read, so returning at all
    // shows that the reading ended at -h.
    EXPECT_TRUE(parseCommandLine({"-h", "--unknown"}).help) << "help stops the reading";
}

// Runs a table of faulty command lines and checks the message and the withUsage flag of the
// UsageError each one raises. A new refusal needs only a new row.
TEST(CommandLine, WrongCommandLinesAreRefusedByName) {
    struct Case {
        const char* arguments;
        const char* says;
        // True in the two rows where the option is unknown or its value is missing; false where a
        // value is out of range or an option does not go with the rest of the line.
        bool withUsage;
    } cases[] = {
        {"--frobnicate", "unknown option '--frobnicate'", true},
        {"--scale", "--scale needs a value", true},
        {"--scale 0", "--scale needs a positive number, not '0'", false},
        {"--threads 5000", "--threads needs a positive number, not '5000'", false},
        {"--size 3", "--size needs --import FILE", false},
        {"--import x.obj --lumel -1", "--lumel needs a positive length in metres", false},
        {"--import x.obj --up w", "--up needs x, -x, y, -y, z or -z, not 'w'", false},
        {"--import x.obj --unit yd", "--unit needs m, cm, mm, in or ft, not 'yd'", false},
        {"--import x.obj --lightmap-scale 3", "--lightmap-scale needs 1, 2 or 4, not '3'", false},
        {"--import x.obj --sun 10,95", "--sun needs AZIMUTH,ELEVATION", false},
        {"--import x.obj --bounces 17", "--bounces needs a number from 0 to 16", false},
        {"--import x.obj --icons d", "--icons is not for --import", false},
    };
    for (const Case& c : cases) {
        // Adds the command line to any failure below, since the rows share the same lines of code.
        SCOPED_TRACE(c.arguments);
        try {
            parseCommandLine(words(c.arguments));
            // Records the failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            // Looks for the row's text anywhere in the message, so a row may quote just the part
            // that matters, such as the --lumel row, which leaves out the refused value.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_EQ(e.withUsage, c.withUsage);
        }
    }
}

TEST(CommandLine, HelpListsEveryOptionWithTheRecordsDefaults) {
    const std::string help = usageText();
    // Each option is sought with a line break and two spaces before it, so it must begin a line of
    // the help. A mention inside another option's description does not count.
    for (const char* option : {"--out DIR",
                               "--scale N",
                               "--sky-rays N",
                               "--threads N",
                               "--bench",
                               "--compare",
                               "--bounces N",
                               "--preview FILE",
                               "--icons DIR",
                               "--help",
                               "--import FILE",
                               "--assets DIR",
                               "--size METRES",
                               "--unit m|cm|mm|in|ft",
                               "--up x|-x|y|-y|z|-z",
                               "--no-ground",
                               "--sun AZ,EL",
                               "--file-lights",
                               "--lumel SIZE",
                               "--lightmap-scale 1|2|4"})
        EXPECT_NE(help.find(std::string("\n  ") + option), std::string::npos) << option;
    // The defaults as read, words wrapped onto the next line joined again.
    std::string flat = help, joined;
    // Turns line breaks into spaces; words() then swallows the indentation of wrapped lines. A
    // default split as "(default", line break, "225,45:" is joined to "(default 225,45:" and can
    // be found as one string.
    for (char& c : flat)
        c = c == '\n' ? ' ' : c;
    for (const std::string& word : words(flat))
        joined += (joined.empty() ? "" : " ") + word;
    // The numbers come from a default-constructed record, so a changed default is followed here
    // without an edit. The sun and thread texts are spelled out and must be changed together with
    // the help.
    const CommandLine defaults;
    // The plain literals are wrapped in std::string because a braced list in a range-for needs
    // elements of one single type.
    for (const std::string& shown :
         {"(default " + std::to_string(defaults.standard.scale) + ")",
          "(default " + std::to_string(defaults.standard.skyRays) + ")",
          "(default " + std::to_string(defaults.import.options.light.bounces) + " with --import, " +
              std::to_string(defaults.standard.bounces) + " for the standard scene)",
          std::string("(default 225,45: over the left shoulder of the start view)"),
          "(default " + std::to_string(defaults.import.options.lightmapScale) + ")",
          std::string("(default one per processor)")})
        EXPECT_NE(joined.find(shown), std::string::npos) << shown;
    // No line runs past the width of a terminal.
    std::size_t start = 0;
    // The condition both finds the next line break and tests for it; start then moves one past it.
    // The length compared with 90 leaves out the line break itself.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 90u) << help.substr(start, end - start);
}

} // namespace
