/*
 * Checks the touch rules with fixed numbers, following the jitter filter, the hit-test scene and
 * the held key through several calls where the result depends on what came before. HoldKey and
 * Steps build the actual and expected brightness sequences, so a whole key press is compared as
 * one list. Many steps reuse the object the step before left behind, so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "touchroad/TouchRoad.h"

namespace {

TEST(TouchRoad, RawPointCountsYFromTheOtherEdgeAndFlipTurnsBoth) {
    const struct { int x, y; BOOL flipped; LONG rx, ry; } cases[] = {
        {0, 0, FALSE, 0, 4096}, {0, 0, TRUE, 4096, 0}, {1000, 3000, FALSE, 1000, 1096}, {1000, 3000, TRUE, 3096, 3000},
    };
    for (const auto& c : cases) {
        // For (1000, 3000) y becomes 4096 - 3000 = 1096; the flip then gives 4096 - 1000 = 3096
        // and 4096 - 1096 = 3000.
        const POINT p = RawPointOfEvent(c.x, c.y, c.flipped);
        EXPECT_EQ(p.x, c.rx);
        EXPECT_EQ(p.y, c.ry);
    }
}

TEST(TouchRoad, JitterRuleDropsUpToThreePixelsAndKeepsTheLastAcceptedPoint) {
    CJitterFilter filter;
    PMR_MOTION_RECORD m = {};
    // Deltas left over from before, to show that Start clears them.
    m.dx = 9;
    m.dy = 9;
    filter.Start(100, 200, m);
    EXPECT_EQ(m.dx, 0);
    EXPECT_EQ(m.dy, 0);

    filter.Next(103, 197, m);  // 3 and 3: a resting finger
    EXPECT_EQ(m.dx, 0);
    EXPECT_EQ(m.dy, 0);
    // Still 100 and not 103; otherwise the move to 104 below would measure 1 and be dropped.
    EXPECT_EQ(filter.Last().x, 100);

    filter.Next(104, 201, m);  // 4 in x from the last accepted point
    EXPECT_EQ(m.dx, 4);
    // One axis over the threshold lets both deltas through, even this small one.
    EXPECT_EQ(m.dy, 1);
    EXPECT_EQ(filter.Last().x, 104);
    EXPECT_EQ(filter.Last().y, 201);

    filter.Next(104, 197, m);  // 4 in y
    EXPECT_EQ(m.dx, 0);
    // 197 - 201, measured from the point accepted just before.
    EXPECT_EQ(m.dy, -4);
    // Coordinates are taken as signed 16-bit values.
    filter.Start(0x1FFFF, 5, m);
    // The low 16 bits of 0x1FFFF are 0xFFFF, which is -1 when signed.
    EXPECT_EQ(filter.Last().x, -1);
}

TEST(TouchRoad, MotionScaledToPixelsAndReversedWhenFlipped) {
    PMR_MOTION_RECORD m = {};
    m.vx = 2.0;
    m.vy = -1.0;
    m.ax = 0.5;
    m.ay = 4.0;
    m.runningDx = 100;
    m.runningDy = -50;
    // Copied before the first call, because the scaling changes the record in place.
    PMR_MOTION_RECORD flipped = m;
    ScaleMotionToPixels(m, FALSE, 0.25, 0.5);
    EXPECT_DOUBLE_EQ(m.vx, 0.5);
    EXPECT_DOUBLE_EQ(m.vy, -0.5);
    EXPECT_DOUBLE_EQ(m.ax, 0.125);
    EXPECT_DOUBLE_EQ(m.ay, 2.0);
    EXPECT_EQ(m.runningDx, 26);   // 100 * 0.25 + 1
    EXPECT_EQ(m.runningDy, -24);  // -25 + 1, truncated toward zero

    ScaleMotionToPixels(flipped, TRUE, 0.25, 0.5);
    EXPECT_DOUBLE_EQ(flipped.vx, -0.5);
    EXPECT_DOUBLE_EQ(flipped.ay, -2.0);
    // The sign is applied after the rounding; turning the input round first would give -25 + 1 =
    // -24 instead.
    EXPECT_EQ(flipped.runningDx, -26);
    EXPECT_EQ(flipped.runningDy, 24);
}

TEST(TouchRoad, GestureCodes) {
    // The expected gestures are written as bare numbers, so renumbering the enum fails here. The
    // touch and hold states have no direction and give 0.
    const int whileTouching[][2] = {{PMR_MOTION_UP, 3}, {PMR_MOTION_DOWN, 4}, {PMR_MOTION_LEFT, 1},
                                    {PMR_MOTION_RIGHT, 2}, {PMR_MOTION_TOUCH, 0}, {PMR_MOTION_HOLD, 0}};
    for (const auto& c : whileTouching) EXPECT_EQ(GestureWhileTouching(c[0]), c[1]) << c[0];

    // The second row has a swipe direction but no movement, so it stays a long press; the fifth
    // has a long press with movement, so the swipe wins.
    const struct { int longPress, moved, swipe, gesture; } atEnd[] = {
        {0, 0, 0, GESTURE_TAP},       {1, 0, 3, GESTURE_LONG_PRESS}, {0, 1, 1, GESTURE_SWIPE_UP},
        {0, 1, 2, GESTURE_SWIPE_DOWN}, {1, 1, 3, GESTURE_SWIPE_LEFT}, {0, 1, 4, GESTURE_SWIPE_RIGHT},
        {0, 1, 0, GESTURE_MOVED},
    };
    for (const auto& c : atEnd) EXPECT_EQ(GestureAtEnd(c.longPress, c.moved, c.swipe), c.gesture);
}

HitLayer Shown(LONG l, LONG t, LONG r, LONG b) {
    HitLayer layer;
    layer.shown = true;
    layer.rect = {l, t, r, b};
    return layer;
}

// One scene grows layer by layer, so each expectation also shows which of the overlapping layers
// wins.
TEST(TouchRoad, HitTestLaterLayersWinAndThePagesTakeEveryTouch) {
    TouchScene scene;
    scene.menuState = 1002;
    scene.floatBar = Shown(0, 0, 200, 100);
    EXPECT_EQ(HitTestTouch(scene, {50, 50}, nullptr), HIT_FLOAT_BAR);
    EXPECT_EQ(HitTestTouch(scene, {500, 50}, nullptr), HIT_BACKGROUND);

    scene.subMenuBar = Shown(0, 0, 300, 300);
    EXPECT_EQ(HitTestTouch(scene, {50, 50}, nullptr), HIT_SUB_MENU_BAR);
    scene.remoteControl = Shown(10, 10, 100, 100);
    EXPECT_EQ(HitTestTouch(scene, {50, 50}, nullptr), HIT_REMOTE_CONTROL);
    // (200, 200) lies outside the remote control's 10 to 100 square, so the bar beneath still gets
    // it.
    EXPECT_EQ(HitTestTouch(scene, {200, 200}, nullptr), HIT_SUB_MENU_BAR);
    scene.remoteHasSubPanels = true;
    scene.remoteClientRect = {150, 150, 250, 250};
    // The same point now falls in the client rectangle, 150 to 250, which counts once there are
    // sub-panels.
    EXPECT_EQ(HitTestTouch(scene, {200, 200}, nullptr), HIT_REMOTE_CONTROL);

    // A hidden layer counts for nothing.
    scene.remoteControl.shown = false;
    EXPECT_EQ(HitTestTouch(scene, {50, 50}, nullptr), HIT_SUB_MENU_BAR);

    // The value page in its states takes the touch wherever it lands.
    scene.settingCenter = Shown(600, 400, 700, 450);
    // Being shown is not enough: in menu state 1002 the page is skipped.
    EXPECT_EQ(HitTestTouch(scene, {50, 50}, nullptr), HIT_SUB_MENU_BAR);
    scene.menuState = 1105;
    EXPECT_EQ(HitTestTouch(scene, {50, 50}, nullptr), HIT_SETTING_CENTER);
    scene.menuState = 1107;
    scene.infoPage = Shown(600, 400, 700, 450);
    // The setting page is still shown, but state 1107 belongs to the info page, which takes the
    // point although its rectangle starts at (600, 400).
    EXPECT_EQ(HitTestTouch(scene, {5, 5}, nullptr), HIT_INFO_PAGE);
}

TEST(TouchRoad, HitTestTextInputControlPartsComeFirst) {
    TouchScene scene;
    scene.menuState = 1007;
    scene.textInputLayer = Shown(0, 0, 800, 480);
    scene.hasTextInputControl = true;
    scene.textInputAreas = {{0, 0, 10, 10}, {20, 0, 30, 10}};
    scene.textInputFixedAreas[0] = {0, 100, 50, 150};
    scene.textInputFixedAreas[1] = {60, 100, 110, 150};
    int part = -1;
    EXPECT_EQ(HitTestTouch(scene, {25, 5}, &part), HIT_TEXT_INPUT_CONTROL);
    // The second numbered area has i = 1, reported as 1 + 2 = 3; the fixed areas keep 0 and 1.
    EXPECT_EQ(part, 3);
    EXPECT_EQ(HitTestTouch(scene, {70, 120}, &part), HIT_TEXT_INPUT_CONTROL);
    EXPECT_EQ(part, 1);
    // Outside each part the touch falls through to the layer behind them.
    EXPECT_EQ(HitTestTouch(scene, {400, 400}, &part), HIT_TEXT_INPUT_LAYER);
}

TEST(TouchRoad, MonitorKeysStepTheBrightness) {
    // 97 + 5 and 3 - 5 are held to 100 and 0, while a key already at its end gives -1. 0x41 is no
    // brightness key.
    const struct { int key, before, after; } cases[] = {
        {0x42, 100, 0}, {0x42, 24, 25}, {0x42, 25, 50}, {0x42, 74, 75}, {0x42, 99, 100}, {0x42, 0, 25},
        {0x43, 97, 100}, {0x43, 100, -1}, {0x43, 40, 45}, {0x44, 3, 0}, {0x44, 0, -1}, {0x44, 50, 45},
        {0x41, 50, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(BrightnessAfterKey(c.key, c.before), c.after) << c.key << " " << c.before;
}

// Holds a key from a brightness until its repeat ends; setBack, when given, is the
// brightness something else sets before every repeat. The brightness of each step.
std::vector<int> HoldKey(int key, int percent, int setBack = -1) {
    CHeldBrightnessKey held;
    std::vector<int> steps;
    // The limit of 1000 steps ends the loop should a key never stop repeating.
    for (int next = held.Press(key, percent); steps.size() < 1000; next = held.Repeat(percent)) {
        // A key-down that changes nothing returns -1 with the key still held, so the loop goes on
        // to one Repeat, which releases it.
        if (next >= 0) {
            steps.push_back(next);
            percent = next;
        } else if (held.Key() == 0) {
            break;
        }
        if (setBack >= 0) percent = setBack;
    }
    return steps;
}

std::vector<int> Steps(int from, int to, int by) {
    std::vector<int> steps;
    // The sign of by picks the comparison, and to is included when a step lands on it: Steps(95,
    // 0, -5) holds 20 values.
    for (int value = from; by > 0 ? value <= to : value >= to; value += by) steps.push_back(value);
    return steps;
}

// From 0, key 0x43 needs the key-down and 19 repeats to reach 100, just inside the limit of 20.
// Key 0x42 from 100 starts with 0 because only its repeats stop at 100.
TEST(TouchRoad, AHeldBrightnessKeyStepsToTheEndOfItsRangeAndStops) {
    const struct { int key, from; std::vector<int> steps; } cases[] = {
        {0x43, 0, Steps(5, 100, 5)},    {0x43, 97, {100}},        {0x43, 100, {}},
        {0x44, 100, Steps(95, 0, -5)},  {0x44, 3, {0}},           {0x44, 0, {}},
        {0x42, 0, {25, 50, 75, 100}},   {0x42, 60, {75, 100}},    {0x42, 100, {0, 25, 50, 75, 100}},
        {0x41, 50, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(HoldKey(c.key, c.from), c.steps) << c.key << " from " << c.from;
}

TEST(TouchRoad, AHeldKeyWhoseBrightnessIsSetBackEndsAfterTheStepsOfTheWholeRange) {
    const int repeats = CHeldBrightnessKey::kMostRepeats;
    EXPECT_GE(repeats * kBrightnessKeyStep, 100) << "a held key must be able to cross the whole range";
    for (int key : {0x42, 0x43, 0x44}) {
        // Each step starts from 50 again, so no end is ever reached and only the count stops it:
        // 20 repeats and the key-down make 21.
        EXPECT_EQ(HoldKey(key, 50, 50).size(), static_cast<size_t>(repeats + 1)) << key;  // the key-down's step too
    }
}

TEST(TouchRoad, ARepeatAfterTheEndOrTheKeyUpChangesNothingUntilTheNextKeyDown) {
    CHeldBrightnessKey held;
    EXPECT_EQ(held.Repeat(50), -1) << "no key held";
    EXPECT_EQ(held.Press(0x43, 95), 100);
    // The brightness is at its end, so this repeat also lets go of the key.
    EXPECT_EQ(held.Repeat(100), -1);
    EXPECT_EQ(held.Key(), 0);
    EXPECT_EQ(held.Repeat(50), -1) << "ended for good";
    EXPECT_EQ(held.Press(0x44, 50), 45);
    EXPECT_EQ(held.Repeat(45), 40);
    held.Release();
    EXPECT_EQ(held.Repeat(40), -1);
    // A new key-down counts its repeats afresh.
    held.Press(0x44, 50);
    // Uses up all the repeats at a brightness that never nears an end, so the next one fails on
    // the count alone.
    for (int i = 0; i < CHeldBrightnessKey::kMostRepeats; ++i) held.Repeat(50);
    EXPECT_EQ(held.Repeat(50), -1);
    EXPECT_EQ(held.Press(0x44, 50), 45);
    EXPECT_EQ(held.Repeat(45), 40);
}

TEST(TouchRoad, DockingPositionKeysAndDefaults) {
    // Position 3 has no name: its key is an empty string, not null, and its default is unflipped.
    const struct { int position; const wchar_t* key; int flip; } cases[] = {
        {-1, L"PosUnk", 0}, {0, L"PosFront", 0}, {1, L"PosTop", 1}, {2, L"PosDock", 0}, {7, L"PosMobile", 0}, {3, L"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(PositionFlipKey(c.position), c.key);
        EXPECT_EQ(DefaultFlipOfPosition(c.position), c.flip);
    }
}

TEST(TouchRoad, BatteryPercentShown) {
    EXPECT_EQ(BatteryPercentShown(99, true, 1), 99);   // charging
    EXPECT_EQ(BatteryPercentShown(99, true, 0), 100);  // discharging
    EXPECT_EQ(BatteryPercentShown(100, true, 0), 100); // the clamp
    EXPECT_EQ(BatteryPercentShown(40, false, 0), 40);  // no curve
    // -5 + 1 is -4, which the lower clamp lifts to 0.
    EXPECT_EQ(BatteryPercentShown(-5, true, 0), 0);
}

}  // namespace
