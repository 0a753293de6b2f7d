// A lightmap's linear light and each lumel's state, as the light stages leave it.
#pragma once

#include "tools/bake/core/unwritten.h"
#include "tools/bake/core/vec3.h"

#include <cstdint>
#include <vector>

enum LumelState : std::uint8_t { lumelEmpty = 0, lumelBaked = 1, lumelFilled = 2 };

// Linear light per lumel, rows from t = 0.
struct LightmapTexels {
    int width = 0, height = 0;
    Unwritten<Vec3> light;
    Unwritten<std::uint8_t> state;
    Vec3& at(int x, int y) { return light[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t& stateAt(int x, int y) { return state[static_cast<std::size_t>(y) * width + x]; }
};
