// The baker's paths are UTF-8 text, as Assimp's are; std::filesystem takes and gives them so
// through these on both systems (its plain char conversions on Windows follow the C runtime's
// locale, which cannot be UTF-8 there).
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path filePath(const std::string& utf8) {
    const auto* text = reinterpret_cast<const char8_t*>(utf8.data());
    return std::filesystem::path(text, text + utf8.size());
}

inline std::string pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
