#include "tools/bake/sources/courtyard/place.h"

MeshLight lamp(Vec3 position, Vec3 color, float intensity, float range) {
    // Falloff terms are per metre: at d metres, d / metresPerUnit units away.
    constexpr float metresPerUnit = 1 / viewerUnitsPerMetre;
    MeshLight light;
    light.position = position;
    light.color = color;
    light.falloff = inverseSquare(intensity * metresPerUnit * metresPerUnit, range * metresPerUnit);
    return light;
}
