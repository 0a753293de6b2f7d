/*
 * Turns the text of a settings file into a SceneSettings plus log lines for what was ignored.
 * readSceneSettings loads a bounded amount of the file and hands it to parseSceneSettings, which
 * splits it into lines, looks each key up in settingKeys and calls that entry's parser. A parser
 * writes its setting only after accepting the whole value, so a refused line changes nothing and
 * reading goes on.
 */
#include "scene/scene_settings.h"

#include "platform/system.h"
#include "scene/file_start.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>

namespace {

// Far more than any list of settings; a larger file is read no further.
constexpr std::size_t maxSettingsBytes = 1 << 16;
// What a log line shows of a key or value.
constexpr std::size_t maxShownBytes = 40;

// Exactly values.size() finite numbers, separated by spaces or tabs.
bool parseNumbers(std::string_view text, std::span<float> values) {
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (float& value : values) {
        // from_chars does not skip leading blanks itself, so they are passed over here.
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || !std::isfinite(value) ||
            (next < end && *next != ' ' && *next != '\t'))
            return false;
        at = next;
    }
    // Anything left over, such as a sixth number after five, refuses the value. Callers pass
    // trimmed text, because trailing blanks would fail here too.
    return at == end;
}

bool parseStart(std::string_view value, SceneSettings& settings) {
    // A local array takes the numbers, since parseNumbers may fill some of them before it fails.
    std::array<float, 5> v{};
    if (!parseNumbers(value, v))
        return false;
    settings.start = StartPose{{v[0], v[1], v[2]}, v[3], v[4]};
    return true;
}

bool parseWalk(std::string_view value, SceneSettings& settings) {
    if (value != "on" && value != "off")
        return false;
    settings.walk = value == "on";
    return true;
}

bool parseLightmapScale(std::string_view value, SceneSettings& settings) {
    if (value != "1" && value != "2" && value != "4")
        return false;
    settings.lightmapScale = value[0] - '0';
    return true;
}

struct SettingKey {
    std::string_view name;
    std::string_view expected; // for the log line of a bad value
    bool (*parse)(std::string_view value, SceneSettings& settings);
};

// A new setting needs a parser and an entry here; the lookup and both log messages work from this
// table.
constexpr std::array<SettingKey, 3> settingKeys{{
    {"start", "five numbers, X Y Z YAW PITCH", parseStart},
    {"walk", "on or off", parseWalk},
    {"lightmap_scale", "1, 2 or 4", parseLightmapScale},
}};

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == text.npos)
        return {};
    // Some non-blank character exists by now, so the second search cannot fail: " a b " gives "a
    // b".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string shownPart(std::string_view text) {
    return std::string(text.substr(0, maxShownBytes)) + (text.size() > maxShownBytes ? "..." : "");
}

} // namespace

SceneSettingsRead parseSceneSettings(std::string_view text, const std::string& path) {
    SceneSettingsRead read;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3); // the mark some editors put before UTF-8 text
    // Blank lines are counted too, so the number in a log line matches the line in the file. When
    // a key is repeated, the last acceptable value wins.
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty())
            continue;
        const std::size_t gap = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, gap);
        // A key alone gets an empty value, which every parser refuses, so it is logged as a bad
        // value rather than skipped.
        const std::string_view value = gap == line.npos ? "" : trimmed(line.substr(gap));
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const auto known = std::find_if(settingKeys.begin(), settingKeys.end(),
                                        [&](const SettingKey& k) { return k.name == key; });
        if (known == settingKeys.end())
            read.problems.push_back(where + "unknown key '" + shownPart(key) + "'; ignored");
        else if (!known->parse(value, read.settings))
            read.problems.push_back(where + std::string(key) + " needs " +
                                    std::string(known->expected) + ", not '" + shownPart(value) +
                                    "'; ignored");
    }
    return read;
}

SceneSettingsRead readSceneSettings(const std::string& folder) {
    const std::string path = joinPath(folder, sceneSettingsFile);
    // A missing file is normal and logs nothing, while one that exists but cannot be read gives
    // the defaults and one problem.
    if (!fileExists(path))
        return {};
    FileStart file = readFileStart(path, maxSettingsBytes);
    if (file.error)
        return {{}, {path + ": cannot be read"}};
    // Drops the extra byte that readFileStart returns for a file over the limit.
    file.text.resize(std::min(file.text.size(), maxSettingsBytes));
    return parseSceneSettings(file.text, path);
}
