#include "tools/bake/model/falloff.h"

#include <algorithm>

float falloffAt(const Falloff& falloff, float distance) {
    if (!(distance < falloff.range))
        return 0;
    const float r = distance / falloff.range;
    const float w = std::clamp(1.0f - r * r * r * r, 0.0f, 1.0f);
    const float denominator =
        falloff.constant + falloff.linear * distance + falloff.quadratic * distance * distance;
    // A falloff of no terms (the file's, at the lamp) leaves the light as it is.
    return w * w / (denominator > 1e-6f ? denominator : 1.0f);
}
