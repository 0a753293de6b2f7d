#include "scene/scene_settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>

namespace {

// Reads exactly values.size() finite numbers separated by blanks.
bool parseNumbers(std::string_view text, std::span<float> values) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (float& value : values) {
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || !std::isfinite(value) || next == at)
            return false;
        at = next;
        if (at < end && *at != ' ' && *at != '\t')
            return false;
    }
    return text.find_first_not_of(" \t", std::size_t(at - text.data())) == std::string_view::npos;
}

bool parseStart(std::string_view text, SceneSettings& settings) {
    std::array<float, 5> v{};
    if (!parseNumbers(text, v))
        return false;
    settings.start = StartPose{{v[0], v[1], v[2]}, v[3], v[4]};
    return true;
}

bool parseSwitch(std::string_view text, bool& on) {
    if (text != "on" && text != "off")
        return false;
    on = text == "on";
    return true;
}

struct Key {
    std::string_view name;
    bool (*parse)(std::string_view value, SceneSettings& settings);
};

// One line per key.
constexpr std::array<Key, 2> keys{{
    {"start", parseStart},
    {"walk", [](std::string_view v, SceneSettings& s) { return parseSwitch(v, s.walk); }},
}};

// A value as the log shows it: the start of a long one.
std::string excerpt(std::string_view text) {
    constexpr std::size_t longest = 60;
    return text.size() <= longest ? std::string(text)
                                  : std::string(text.substr(0, longest)) + "...";
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

SceneSettings parseSceneSettings(std::string_view text, const std::string& path) {
    SceneSettings settings;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t gap = line.find_first_of(" \t");
        const std::string_view name = line.substr(0, gap);
        const std::string_view value =
            gap == std::string_view::npos ? std::string_view() : trimmed(line.substr(gap));
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const auto key =
            std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.name == name; });
        if (key == keys.end())
            settings.problems.push_back(where + "unknown key '" + excerpt(name) + "', ignored");
        else if (!key->parse(value, settings))
            settings.problems.push_back(where + "bad value '" + excerpt(value) + "' for " +
                                        std::string(name) + ", ignored");
    }
    return settings;
}
