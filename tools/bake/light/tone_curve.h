// Light as the lightmap stores it: one channel's light (1 is the exposure's white) as the byte
// the viewer modulates its base texture with, times `scale` (Scene.txt's lightmap_scale).
#pragma once

#include <cstdint>

// At scale 1, light clamped at 1 and gamma-encoded: the lightmap can only darken. Above, the
// byte holds 1/scale of a tone curve that lifts dim light, draws white a little brighter than
// the texture and rolls what is brighter still off towards the scale, so that a room lit
// through a window reads and sunlit walls do not clip.
std::uint8_t lightmapByte(float light, int scale);
