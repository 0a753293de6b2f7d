// The client size on Windows: the form's size is given in pixels at 96 dpi (15 twips to the
// pixel) and scaled to the display's own pixels per logical inch.
#pragma once

#include "platform/winapi.h"

constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPixelAt96Dpi = kTwipsPerInch / 96;

// Twips to pixels at dpi, rounded to the nearest pixel.
constexpr int twipsToPixels(int twips, int dpi) {
    return (twips * dpi + kTwipsPerInch / 2) / kTwipsPerInch;
}

// 312 x 213 at 96 dpi is 4680 x 3195 twips: 390 x 266 at 120 dpi, 468 x 320 at 144 dpi.
inline SIZE clientSizeAtDpi(int widthAt96, int heightAt96, int dpiX, int dpiY) {
    return {twipsToPixels(widthAt96 * kTwipsPerPixelAt96Dpi, dpiX),
            twipsToPixels(heightAt96 * kTwipsPerPixelAt96Dpi, dpiY)};
}
