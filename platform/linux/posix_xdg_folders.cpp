/*
 * Turns environment values, a home path and the text of user-dirs.dirs into folder paths. For the
 * state, cache and configuration locations an absolute variable wins, and otherwise a fixed path
 * under the home is used. The pictures folder is instead parsed out of the text line by line, with
 * a fallback under the home. An empty home stands for none throughout.
 */
#include "platform/linux/posix_xdg_folders.h"

namespace {

// An unset variable (null), an empty one and a relative path all fail here, so callers treat them
// alike.
bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// The folder that one line sets, as xdg-user-dirs reads it: NAME = "$HOME/path" or "/path",
// with backslash escapes inside the quotes.
std::optional<std::string> folderOfLine(std::string_view line, std::string_view name,
                                        const std::string& home) {
    line = skipBlanks(line);
    if (!line.starts_with(name))
        return std::nullopt;
    line = skipBlanks(line.substr(name.size()));
    // The name was matched only as a prefix; requiring the equals sign here turns away a longer
    // name such as XDG_PICTURES_DIR2.
    if (!line.starts_with('='))
        return std::nullopt;
    line = skipBlanks(line.substr(1));
    if (!line.starts_with('"'))
        return std::nullopt;
    line.remove_prefix(1);
    std::string folder;
    if (line.starts_with("$HOME")) {
        line.remove_prefix(5);
        if (!line.empty() && line.front() != '/' && line.front() != '"')
            return std::nullopt; // $HOMEX is no home
        folder = home;
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    bool closed = false;
    while (!line.empty()) {
        char c = line.front();
        line.remove_prefix(1);
        if (c == '"') {
            closed = true;
            break;
        }
        // The backslash is dropped and the next character taken as it is, so an escaped quote does
        // not end the value: /a\"b becomes /a"b.
        if (c == '\\' && !line.empty()) {
            c = line.front();
            line.remove_prefix(1);
        }
        folder += c;
    }
    // Text after the closing quote is ignored, but a value with no closing quote is refused whole.
    if (!closed)
        return std::nullopt;
    // Lets the caller's comparison recognise the home: with home /home/u, $HOME/ becomes /home/u.
    // A lone / is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

std::string homeFolder(const Environment& env, const std::string& accountHome) {
    if (const char* home = env("HOME"); isAbsolute(home))
        return home;
    return accountHome.starts_with('/') ? accountHome : std::string();
}

std::string xdgStateFolder(const Environment& env, const std::string& home) {
    if (const char* state = env("XDG_STATE_HOME"); isAbsolute(state))
        return std::string(state) + "/quor";
    return home.empty() ? std::string() : home + "/.local/state/quor";
}

std::string xdgCacheFolder(const Environment& env, const std::string& home) {
    if (const char* cache = env("XDG_CACHE_HOME"); isAbsolute(cache))
        return std::string(cache) + "/quor";
    return home.empty() ? std::string() : home + "/.cache/quor";
}

std::string userDirsFile(const Environment& env, const std::string& home) {
    if (const char* config = env("XDG_CONFIG_HOME"); isAbsolute(config))
        return std::string(config) + "/user-dirs.dirs";
    return home.empty() ? std::string() : home + "/.config/user-dirs.dirs";
}

std::optional<std::string> picturesFromUserDirs(std::string_view text, const std::string& home) {
    std::optional<std::string> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline gives npos: the line is all that remains, and the empty
        // text ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A line that does not parse leaves an earlier match standing.
        if (auto folder = folderOfLine(line, "XDG_PICTURES_DIR", home))
            found = std::move(folder);
    }
    if (found && (found->empty() || *found == home || *found == "/"))
        return std::nullopt; // set to the home folder: turned off
    return found;
}

std::string xdgPicturesFolder(const std::optional<std::string>& userDirsText,
                              const std::string& home) {
    // Tested before the text, so without a home even an absolute folder set there is not used.
    if (home.empty())
        return {};
    if (userDirsText) {
        if (auto folder = picturesFromUserDirs(*userDirsText, home))
            return *folder;
    }
    return home + "/Pictures";
}
