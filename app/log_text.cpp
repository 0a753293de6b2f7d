#include "app/log_text.h"

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF"; // as Textures.txt's own lines show bytes
    switch (byte) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
}

// The lead bytes of multi-byte UTF-8 sequences, with the least code point each may encode (less
// is an overlong form; U+0080 to U+009F, the C1 controls, are left out on purpose).
struct LeadBytes {
    unsigned char first, last;
    std::size_t length;
    char32_t least;
};
constexpr LeadBytes leads[] = {
    {0xC2, 0xDF, 2, 0xA0}, {0xE0, 0xEF, 3, 0x800}, {0xF0, 0xF4, 4, 0x10000}};

// The length of the well-formed UTF-8 sequence of a printable character that starts text, or
// 0: a control, a C1 control, or a byte that starts no well-formed sequence.
std::size_t printableLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return first >= 0x20 && first != 0x7F ? 1 : 0;
    for (const LeadBytes& lead : leads) {
        if (first < lead.first || first > lead.last)
            continue;
        if (text.size() < lead.length)
            return 0;
        char32_t code = first & (0x7F >> lead.length);
        for (std::size_t i = 1; i < lead.length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return 0;
            code = code << 6 | (byte(i) & 0x3F);
        }
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        return code >= lead.least && code <= 0x10FFFF && !surrogate ? lead.length : 0;
    }
    return 0;
}

} // namespace

std::string visibleLogText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = printableLength(text);
        if (length == 0) {
            appendEscaped(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}
