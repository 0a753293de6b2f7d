// The scene's base textures: the TGA files that Textures.txt names, line k for texture id k, or
// without that file the standard three.
#pragma once

#include "scene/types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

inline constexpr std::size_t maxBaseTextures = 256;
static_assert(maxBaseTextures == std::tuple_size_v<TextureTable>);
inline constexpr std::size_t maxTextureNameBytes = 255;

struct TextureList {
    std::vector<std::string> files;    // file of base texture id k; empty: id k gets none
    std::vector<std::string> problems; // lines for the log, in the order found
};

// wall.tga, ground.tga, roof.tga: ids 0, 1 and 2.
TextureList standardTextureList();

// A name that can only mean a file in the scene folder itself, the same on both systems: no
// folder, separator, drive, device name or character that either system treats specially.
bool isPlainFileName(std::string_view name);

// The list that the text of Textures.txt gives; path names the file in the log lines.
// complete is false when only the start of a larger file was read.
TextureList parseTextureList(std::string_view text, const std::string& path, bool complete);

// Textures.txt of the folder, or the standard list when the folder has no such file.
TextureList readTextureList(const std::string& folder);
