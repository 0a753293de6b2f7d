// Loads an uncompressed TGA file into a mipmapped GL texture.
#pragma once

#include "scene/texture_budget.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

using LogSink = std::function<void(std::string_view)>;

// Returns the texture name, or 0 when no texture was made; failures go to log. endsEarly, when
// given, tells whether the file ended before the image's pixels did (they are made black then,
// which is no failure and gives no log line). A budget, when given, refuses a texture whose
// pixels do not fit in what is left of it (one log line) and is charged for each one read.
std::uint32_t loadTextureTGA(const std::string& path, const LogSink& log, bool* endsEarly = nullptr,
                             TextureBudget* budget = nullptr);
