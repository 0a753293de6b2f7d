// The lightmap's bytes for each scale the viewer draws it at: today's encoding at 1, the tone
// curve above it.
#include "tools/bake/light/tone_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// How many times its texture's brightness the viewer draws a lumel of this light.
float drawn(float light, int scale) {
    return lightmapByte(light, scale) * static_cast<float>(scale) / 255;
}

TEST(ToneCurve, AtScale1TheLightIsClampedAndGammaEncoded) {
    const struct {
        float light;
        int byte;
    } cases[] = {{-1, 0}, {0, 0}, {0.01f, 31}, {0.2f, 123}, {0.92f, 246}, {1, 255}, {40, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(lightmapByte(c.light, 1), c.byte) << c.light;
}

TEST(ToneCurve, ScaledDimLightIsLiftedAndNothingSunlitClips) {
    for (const int scale : {2, 4}) {
        EXPECT_EQ(lightmapByte(0, scale), 0);
        EXPECT_EQ(lightmapByte(-1, scale), 0);
        // A room lit through a window: far brighter than at scale 1, the dimmest the most.
        for (const float light : {0.005f, 0.02f, 0.1f})
            EXPECT_GT(drawn(light, scale), 1.5f * drawn(light, 1)) << light << " x " << scale;
        // Sunlit walls (the exposure puts most lit lumels at or below 0.92) near their
        // texture's own brightness, and light past white still told apart, below the byte's top.
        EXPECT_NEAR(drawn(0.92f, scale), 1.1f, 0.06f) << scale;
        EXPECT_LT(lightmapByte(1, scale), lightmapByte(1.5f, scale)) << scale;
        EXPECT_LT(lightmapByte(1.5f, scale), lightmapByte(4, scale)) << scale;
        EXPECT_LT(lightmapByte(4, scale), 255) << scale;
        // Rising all the way, without a step at white.
        for (float light = 0.001f; light < 8; light *= 1.02f) {
            const float next = light * 1.02f;
            EXPECT_LE(lightmapByte(light, scale), lightmapByte(next, scale)) << light;
            EXPECT_LT(drawn(next, scale) - drawn(light, scale), 0.03f) << light << " x " << scale;
        }
    }
    // Four keeps more of the light past white than two, and both draw dim light alike.
    EXPECT_GT(drawn(10, 4), drawn(10, 2) + 0.3f);
    EXPECT_NEAR(drawn(0.05f, 4), drawn(0.05f, 2), 0.05f);
}

} // namespace
