// The log's text: what a person reads in Log.txt and on a terminal, whatever the names held.
#include "app/log_text.h"

#include <gtest/gtest.h>

namespace {

TEST(VisibleLogText, ControlCharactersBecomeEscapesAndPrintableTextStays) {
    const struct {
        std::string_view text;
        std::string_view written;
    } cases[] = {
        {"Texture Lost: /x/wall.tga", "Texture Lost: /x/wall.tga"},
        {"LoadTextureTGA(C:\\quor\\wall.tga): x", "LoadTextureTGA(C:\\quor\\wall.tga): x"},
        {"/home/j\xC3\xBCrgen/\xE6\x97\xA5/\xF0\x9F\x8C\xB3.tga",
         "/home/j\xC3\xBCrgen/\xE6\x97\xA5/\xF0\x9F\x8C\xB3.tga"},
        {"a.tga\r\nTexture Lost: forged", "a.tga\\r\\nTexture Lost: forged"},
        {"\t$(touch PWNED)\n", "\\t$(touch PWNED)\\n"},
        {"\x1b]2;title\x07\x1b[2J", "\\x1B]2;title\\x07\\x1B[2J"},
        {std::string_view("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7F"},
        {"\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"}, // C1 control (CSI) in UTF-8
        {"\x9B"
         "31m \xFF \xC3",
         "\\x9B31m \\xFF \\xC3"},                                // bytes that are no UTF-8
        {"\xC0\xAF \xED\xA0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"}, // overlong, surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},            // past U+10FFFF
        {"\xC2\xA0", "\xC2\xA0"},                                // U+00A0, printable
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleLogText(c.text), c.written) << c.written;
}

} // namespace
