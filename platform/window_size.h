// The window's size in twips (1/1440 inch) at the display's pixels per inch, on both systems.
#pragma once

#include <cstdint>

constexpr int kTwipsPerInch = 1440;
constexpr int kDefaultDpi = 96;
constexpr int kTwipsPerPixelAt96Dpi = kTwipsPerInch / kDefaultDpi;

// number * numerator / denominator as Windows's MulDiv gives it: exact in 64 bits, rounded half
// away from zero; -1 for a zero denominator or a result beyond 32 bits.
constexpr int mulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t divisor = denominator < 0 ? -std::int64_t(denominator) : denominator;
    std::int64_t result = (magnitude + divisor / 2) / divisor;
    if ((product < 0) != (denominator < 0))
        result = -result;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return int(result);
}

// Twips to pixels at dpi, rounded as MulDiv rounds.
constexpr int twipsToPixels(int twips, int dpi) {
    return mulDiv(twips, dpi, kTwipsPerInch);
}

// A size given in pixels at 96 dpi (15 twips to the pixel) at the display's dpi: 312 x 213 is
// 4680 x 3195 twips, 390 x 266 at 120 dpi, 468 x 320 at 144 dpi.
struct ClientSize {
    int width = 0, height = 0;
};
constexpr ClientSize clientSizeAtDpi(int widthAt96, int heightAt96, int dpi) {
    return {twipsToPixels(widthAt96 * kTwipsPerPixelAt96Dpi, dpi),
            twipsToPixels(heightAt96 * kTwipsPerPixelAt96Dpi, dpi)};
}
