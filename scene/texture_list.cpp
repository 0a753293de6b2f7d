/*
 * Turns the text of a texture list into one entry per line, the position in the list being the
 * texture id. A line that cannot be used still takes an empty entry, so the ids after it do not
 * shift, and a log line says why. Names must pass the file name rules before they are accepted,
 * and a refused name is escaped before the log quotes it.
 */
#include "scene/texture_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace {

// Names that Windows opens as devices in any folder, with any extension.
bool isDeviceName(std::string_view name) {
    // Cut at the first dot, then stripped of spaces before it: "nul.tar.gz" is tested as NUL and
    // "con .tga" as CON.
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    // toupper is undefined for negative values other than EOF, which a plain char above 0x7F can
    // be; hence the cast.
    for (char& c : stem)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN",    "AUX",
                                                              "NUL", "CONIN$", "CONOUT$"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    // Exactly one digit must follow, so COM1 is a device while COM10 and COMA are not.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

// The name as the log may show it: bytes that are not printable ASCII as \xNN.
std::string shown(std::string_view name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            // Room for the backslash, the x, two hex digits and the terminator.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

} // namespace

TextureList standardTextureList() {
    return {{"wall.tga", "ground.tga", "roof.tga"}, {}};
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > maxTextureNameBytes || name == "." || name == "..")
        return false;
    // Bytes from 0x80 up pass, so UTF-8 names are accepted.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != name.npos)
            return false;
    }
    // Windows drops trailing dots and spaces, so such a name would mean another file there.
    if (name.front() == ' ' || name.back() == ' ' || name.back() == '.')
        return false;
    return !isDeviceName(name);
}

TextureList parseTextureList(std::string_view text, const std::string& path, bool complete) {
    TextureList list;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3); // the mark some editors put before UTF-8 text
    // Blank lines at the very end, which an editor may leave unseen, name no id.
    while (complete && (text.ends_with('\n') || text.ends_with('\r')))
        text.remove_suffix(1);
    if (text.empty() && complete) {
        list.problems.push_back(path + ": names no texture");
        return list;
    }
    bool cut = false;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a further newline end is npos and substr takes all that is left, so an
        // unterminated last line still counts.
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        ++number;
        // Tested before the line is looked at: 256 lines fill ids 0 to 255, and only a 257th sets
        // cut.
        if (list.files.size() == maxBaseTextures) {
            list.problems.push_back(path + ": more than 256 lines; line 257 and those after it " +
                                    "are not read");
            cut = true;
            break;
        }
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const std::string consequence = "; texture id " + std::to_string(number - 1) + " gets none";
        if (line.empty()) {
            list.problems.push_back(where + "no file name" + consequence);
        } else if (line.size() > maxTextureNameBytes) {
            list.problems.push_back(where + "a file name longer than 255 bytes" + consequence);
        } else if (!isPlainFileName(line)) {
            list.problems.push_back(where + "'" + shown(line) +
                                    "' is not a plain file name in the scene folder" + consequence);
        } else {
            list.files.emplace_back(line);
            continue;
        }
        list.files.emplace_back();
    }
    // A text that already ran into the line limit has its log line, so it gets no second one.
    if (!complete && !cut)
        list.problems.push_back(path + ": longer than any list of 256 names; the rest is not read");
    return list;
}
