// Loads an uncompressed TGA file into a mipmapped GL texture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

using LogSink = std::function<void(std::string_view)>;

// Returns the texture name, or 0 when no texture was made; failures go to log.
std::uint32_t loadTextureTGA(const std::string& path, const LogSink& log);
