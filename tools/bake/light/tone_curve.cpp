#include "tools/bake/light/tone_curve.h"

#include <algorithm>
#include <cmath>

namespace {

// White (light 1) is drawn this many times the texture: a sunlit wall of a light texture
// stays below full.
constexpr float whiteMultiple = 1.15f;
// Below white, the gamma-encoded light is raised to this power: the dimmer, the more lifted.
constexpr float lift = 0.7f;

} // namespace

std::uint8_t lightmapByte(float light, int scale) {
    const float encoded = std::pow(std::max(light, 0.0f), 1.0f / 2.2f);
    if (scale <= 1)
        return static_cast<std::uint8_t>(std::lround(std::min(encoded, 1.0f) * 255.0f));
    float multiple = whiteMultiple * std::pow(encoded, lift);
    if (encoded > 1) {
        // A shoulder that leaves white with the curve's slope and nears the scale.
        const float room = static_cast<float>(scale) - whiteMultiple;
        multiple =
            whiteMultiple + room * (1 - std::exp(-lift * whiteMultiple * (encoded - 1) / room));
    }
    return static_cast<std::uint8_t>(std::lround(multiple / static_cast<float>(scale) * 255.0f));
}
