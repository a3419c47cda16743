/*
 * Checks the brightness scale, the LED value and the button logic as plain calculations, with no
 * monitor involved. The scale turns a brightness into one of the levels 0 to 19 and back. The
 * buttons keep one flag between calls, which the caller holds.
 */
#include <gtest/gtest.h>

#include "MonitorControls.h"

using namespace dl::addon;

// The step is the range divided by 19, rounded down but at least 1: 255 / 19 gives 13, 18 / 19
// gives 0 and becomes 1, and 10..200 gives 190 / 19 = 10.
TEST(BrightnessScale, StepDividesTheRangeIntoNineteenLevels) {
    struct Case { int min, max, step; };
    for (const Case c : {Case{0, 255, 13}, Case{0, 10, 1}, Case{0, 19, 1}, Case{0, 18, 1}, Case{0, 38, 2},
                         Case{10, 200, 10}, Case{7, 7, 1}, Case{-100, 100, 10}}) {
        EXPECT_EQ(BrightnessScale(c.min, c.max).Step(), c.step) << c.min << ".." << c.max;
    }
}

TEST(BrightnessScale, AdjustMovesWholeLevelsAndStopsAtTheEnds) {
    // The level is the distance from min divided by the step, rounded down; delta is added, the
    // sum is held within 0 to 19 and turned back. For 0..255, 100 / 13 is level 7, and one up is 8
    // * 13 = 104. For 10..200, level 0 plus 2 gives 10 + 2 * 10 = 30.
    struct Case { int min, max, current, delta, expected; };
    const Case cases[] = {
        {0, 255, 100, +1, 104},  // 100 is level 7
        {0, 255, 100, -1, 78},
        {0, 255, 100, 0, 91},    // snapped down to its level
        {0, 255, 234, +5, 247},  // level 18 + 5 stops at 19
        {0, 255, 13, -3, 0},     // level 1 - 3 stops at 0
        {0, 255, 255, +1, 247},  // the top level lies below max
        {0, 10, 10, +1, 11},     // a narrow range runs through all 20 levels, past max
        {0, 10, 3, +100, 19},
        {10, 200, 10, +2, 30},
        {0, 255, 100, 2147483647, 247},  // no overflow on extreme deltas
        {0, 255, 100, -2147483647 - 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrightnessScale(c.min, c.max).Adjusted(c.current, c.delta), c.expected)
            << c.min << ".." << c.max << " from " << c.current << " by " << c.delta;
    }
}

TEST(BrightnessScale, AcceptsOnlyValuesInsideTheLogicalRange) {
    // Both ends belong to the range; one past either end is refused.
    const BrightnessScale scale(0, 255);
    EXPECT_TRUE(scale.Accepts(0));
    EXPECT_TRUE(scale.Accepts(255));
    EXPECT_FALSE(scale.Accepts(256));
    EXPECT_FALSE(scale.Accepts(-1));
}

TEST(LedValue, FollowsExecutionStateAndActivity) {
    struct Case { int state, activity, led; };
    const Case cases[] = {
        {0, 4, 1}, {2, 0, 1}, {5, 3, 1},  // states 0, 2, 5
        {1, 2, 3}, {6, 3, 3},             // states 1, 6
        {3, 1, 3}, {3, 2, 0}, {3, 3, 0},  // state 3 by activity
        {3, 0, 2}, {3, -1, 2}, {3, 4, 2}, {3, 6, 2},
        {4, 3, 2}, {7, 3, 2}, {100, 1, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LedValueForState(c.state, c.activity), c.led) << "state " << c.state << " activity " << c.activity;
}

TEST(BrightnessButtons, OnePressShowsTheLedOnceAndAdjustsUntilReleased) {
    bool adjusting = false;
    // The arguments are down, up and the flag that remembers a press. The call sets the flag, so
    // it must be passed on unchanged to the next one.
    ButtonStep step = EvaluateBrightnessButtons(false, true, adjusting);  // up pressed
    EXPECT_TRUE(step.ledToAdjusting);
    EXPECT_EQ(step.brightnessDelta, +1);
    EXPECT_TRUE(adjusting);

    step = EvaluateBrightnessButtons(false, true, adjusting);  // still held
    EXPECT_FALSE(step.ledToAdjusting);
    // A held button asks for another level on every call, while the LED is switched only at the
    // start.
    EXPECT_EQ(step.brightnessDelta, +1);

    step = EvaluateBrightnessButtons(true, false, adjusting);  // switched to down without release
    EXPECT_FALSE(step.ledToAdjusting);
    EXPECT_EQ(step.brightnessDelta, -1);

    // The set flag is what tells a release from idling, so the LED goes back to its state once.
    step = EvaluateBrightnessButtons(false, false, adjusting);  // released
    EXPECT_TRUE(step.ledFromState);
    EXPECT_EQ(step.brightnessDelta, 0);
    EXPECT_FALSE(adjusting);

    step = EvaluateBrightnessButtons(false, false, adjusting);  // idle: nothing
    EXPECT_FALSE(step.ledFromState);
}

TEST(BrightnessButtons, BothButtonsTogetherEndAPressAndAdjustNothing) {
    bool adjusting = false;
    ButtonStep step = EvaluateBrightnessButtons(true, true, adjusting);
    EXPECT_FALSE(step.ledToAdjusting);
    EXPECT_FALSE(step.ledFromState);
    EXPECT_EQ(step.brightnessDelta, 0);

    // Starts a real press with down alone, so that adding the other button now counts as a
    // release; without a press before it, the same pair did nothing above.
    EvaluateBrightnessButtons(true, false, adjusting);
    step = EvaluateBrightnessButtons(true, true, adjusting);
    EXPECT_TRUE(step.ledFromState);
    EXPECT_EQ(step.brightnessDelta, 0);
}
