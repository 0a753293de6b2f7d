// The window's size: 4680 x 3195 twips at the display's DPI, rounded as Windows rounds.
#include "platform/window_size.h"

#include <gtest/gtest.h>

namespace {

// The sign is that of all three numbers together, and halves move away from zero: -319.5 becomes
// -320. For 0x40000000 * 8 = 2^33, dividing by 16 gives 2^29, which fits, while dividing by 2
// gives 2^32, which does not and returns -1, as a zero denominator does.
TEST(MulDiv, roundsHalfAwayFromZeroInSixtyFourBits) {
    const struct {
        int number, numerator, denominator, result;
    } cases[] = {
        {3195, 144, 1440, 320}, // 319.5
        {-3195, 144, 1440, -320},
        {3195, -144, 1440, -320},
        {-3195, -144, -1440, -320},
        {4680, 144, 1440, 468},
        {3195, 120, 1440, 266}, // 266.25
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {0x40000000, 8, 16, 0x20000000}, // the product needs 64 bits
        {0x40000000, 8, 2, -1},          // the result does not fit
        {7, 1, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(ClientSize, isFourThousandSixHundredAndEightyByThreeThousandOneHundredNinetyFiveTwips) {
    const struct {
        int dpi, width, height;
    } cases[] = {{96, 312, 213},  {120, 390, 266}, {144, 468, 320},
                 {192, 624, 426}, {72, 234, 160},  {100, 325, 222}};
    for (const auto& c : cases) {
        // A twip is 1/1440 inch, so at 100 DPI 3195 * 100 / 1440 = 221.875 gives 222.
        EXPECT_EQ(twipsToPixels(4680, c.dpi), c.width) << c.dpi;
        EXPECT_EQ(twipsToPixels(3195, c.dpi), c.height) << c.dpi;
        // The same size reached from its pixels at 96 DPI: 213 * 144 / 96 = 319.5 gives 320, so
        // both ways must agree.
        const ClientSize size = clientSizeAtDpi(312, 213, c.dpi);
        EXPECT_EQ(size.width, c.width) << c.dpi;
        EXPECT_EQ(size.height, c.height) << c.dpi;
    }
}

} // namespace
