// The exposure: the brightness at its percentile of the lit surfaces, found on all threads.
#include "tools/bake/light/exposure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The exposure as a serial selection finds it, emitters (negative) left out.
float byNthElement(std::vector<float> brightness) {
    // The vector is the function's own copy, so the caller's values keep their emitters for the
    // next comparison. Negative zero is not below 0 and stays in.
    std::erase_if(brightness, [](float b) { return b < 0; });
    // Must come before the index below: size() - 1 on an empty vector would wrap round to a huge
    // number.
    if (brightness.empty())
        return 1;
    // The conversion cuts the fraction off, so a single value gives index 0.
    auto at = brightness.begin() +
              static_cast<std::ptrdiff_t>(exposurePercentile * (brightness.size() - 1));
    // Puts in place just the element a full sort would have there, which is all that is read.
    std::nth_element(brightness.begin(), at, brightness.end());
    return *at > exposureTarget ? exposureTarget / *at : 1;
}

TEST(Exposure, TheSameValueAsASerialSelectionOnAnyThreadCount) {
    // A fixed seed repeats the same values on each run.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> wide(0, 40), dim(0, 0.5f);
    struct Case {
        const char* name;
        std::vector<float> brightness;
    } cases[] = {
        {"one", {3}},
        {"bright", std::vector<float>(1000)},
        {"dim only", std::vector<float>(5000)},
        {"many, some emitters", std::vector<float>(300000)},
        {"ties", std::vector<float>(70000, 2.5f)},
        {"zeros of both signs", {0.0f, -0.0f, 0.0f, 5.0f}},
    };
    for (float& b : cases[1].brightness)
        b = wide(random);
    for (float& b : cases[2].brightness)
        b = dim(random);
    // About one value in seven becomes an emitter. The product of two draws reaches up to 1600 and
    // crowds towards the dark end.
    for (float& b : cases[3].brightness)
        b = random() % 7 == 0 ? -1.0f : wide(random) * wide(random);
    for (const Case& c : cases)
        for (int threads : {1, 3, 15}) {
            SCOPED_TRACE(c.name);
            // Compares exactly, not within a tolerance: splitting the work over threads must not
            // change the result at all.
            EXPECT_EQ(exposureFor(c.brightness, BakeContext(threads)), byNthElement(c.brightness))
                << threads;
        }
    EXPECT_EQ(exposureFor(cases[2].brightness, BakeContext(4)), 1) << "dim light is left as it is";
    EXPECT_LT(exposureFor(cases[1].brightness, BakeContext(4)), 0.1f)
        << "bright light is brought down";
}

TEST(Exposure, EmittersAloneOrNothingLeaveTheLightAsItIs) {
    EXPECT_EQ(exposureFor(std::vector<float>{}, BakeContext(4)), 1);
    EXPECT_EQ(exposureFor(std::vector<float>{-1, -1, -1}, BakeContext(4)), 1);
}

} // namespace
