// The baker's standard error as the window reads it: its progress, and the reason of a refusal.
#include "app/bake_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BakeOutput, takesTheStageAndPerCentOfTheLastWholeProgressLine) {
    const struct {
        std::vector<const char*> pieces;
        std::string stage;
        int percent;
        std::string message;
    } cases[] = {
        {{}, "", -1, ""},
        {{"quor-bake: lighting 40%\n"}, "lighting", 40, ""},
        {{"quor-bake: light", "ing 4", "0%\n"}, "lighting", 40, ""}, // in pieces
        {{"quor-bake: lighting 40%"}, "", -1, ""},                   // not whole yet
        {{"quor-bake: reading 0%\nquor-bake: lightmap layout 100%\n"}, "lightmap layout", 100, ""},
        // A terminal's updating line, as a baker on a pseudo-terminal writes it.
        {{"\r\033[Kquor-bake: dilation 5%\r\033[Kquor-bake: dilation 7%\n"}, "dilation", 7, ""},
        {{"quor-bake: the model is 2 km long: scaled to 40 m\n"},
         "",
         -1,
         "the model is 2 km long: scaled to 40 m"},
        {{"quor-bake: lighting 40%\nquor-bake: cannot read m.obj: no faces\n"},
         "lighting",
         40,
         "cannot read m.obj: no faces"},
        {{"quor-bake: 40%\n"}, "", -1, "40%"},                 // no stage
        {{"quor-bake: filled 140%\n"}, "", -1, "filled 140%"}, // no per cent of anything
        {{"quor-bake: at x%\n"}, "", -1, "at x%"},
        {{"Segmentation fault\n"}, "", -1, "Segmentation fault"}, // not the baker's own words
        {{"quor-bake: a\n\n"}, "", -1, "a"},                      // an empty line is nothing
    };
    for (const auto& c : cases) {
        BakeOutput output;
        std::string all;
        for (const char* piece : c.pieces) {
            output.add(piece);
            all += piece;
        }
        SCOPED_TRACE(all);
        EXPECT_EQ(output.stage(), c.stage);
        EXPECT_EQ(output.percent(), c.percent);
        EXPECT_EQ(output.lastMessage(), c.message);
    }
}

} // namespace
