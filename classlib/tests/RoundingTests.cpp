#include <gtest/gtest.h>

#include "classlib/Rounding.h"

namespace {

// Inputs the compiler cannot fold: the products are computed at run time, in the
// processor's own registers (the x87 unit's in the 32-bit build).
volatile double g_seventyPercent = 0.7;
volatile double g_half = 0.5;
volatile int g_five = 5;
volatile int g_fullWidth = 1920;

// A product whose exact value lies a hair below a half or a whole, and whose double is
// the half or the whole: the processor's precision must not decide.
TEST(Rounding, ProductsAtAHalfOrAWholeGiveTheDoublesAnswer) {
    EXPECT_EQ(4, RoundHalfUp(g_five * g_seventyPercent));                 // 3.5
    EXPECT_EQ(1344, TruncateTowardZero(g_seventyPercent * g_fullWidth));  // 1344
    EXPECT_EQ(1344, RoundHalfUp(g_seventyPercent * g_fullWidth));
    // The half is added as a double is: the largest double below one half gives 1,
    // as value + 0.5 does in the 64-bit build.
    EXPECT_EQ(1, RoundHalfUp(g_half - 5.551115123125783e-17));
}

TEST(Rounding, HalvesGoUpAndTruncationGoesTowardZero) {
    const struct {
        double value;
        int rounded, truncated;
    } cases[] = {
        {2.5, 3, 2},   {2.4999, 2, 2}, {-2.5, -2, -2}, {-2.7, -2, -2},
        {-0.4, 0, 0}, {0.0, 0, 0},     {1e9, 1000000000, 1000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rounded, RoundHalfUp(c.value)) << c.value;
        EXPECT_EQ(c.truncated, TruncateTowardZero(c.value)) << c.value;
        EXPECT_EQ(c.rounded, RoundHalfUp(static_cast<float>(c.value))) << c.value;
    }
}

TEST(Rounding, RatiosRoundAsTheirQuotientsWould) {
    const struct {
        long long numerator, denominator;
        int rounded;
    } cases[] = {
        {7, 2, 4}, {-7, 2, -3}, {5, -2, -2}, {-5, -2, 3}, {1, 3, 0}, {2, 3, 1}, {0, 5, 0}, {9 * 1365, 10, 1229},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rounded, RoundHalfUpRatio(c.numerator, c.denominator)) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(c.rounded, RoundHalfUp(static_cast<double>(c.numerator) / c.denominator))
            << c.numerator << "/" << c.denominator;
    }
}

}  // namespace
