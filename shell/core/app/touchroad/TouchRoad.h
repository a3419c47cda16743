// The rules of one touch on its way through the main dialog that need no window:
// the raw point from the touch library's event, the jitter rule, the motion
// record's scaling to pixels, the gesture codes and the hit test over the layers.
#pragma once

#include <windows.h>

#include <vector>

#include "touchapi/PmrTouchTypes.h"

// The raw size of the touch library's coordinates.
constexpr int kTouchRawSize = 4096;

// The raw point the calibration takes: the library counts y from the other edge,
// and a flipped screen turns both axes round.
POINT RawPointOfEvent(int eventX, int eventY, BOOL flipped);

// Drops movements of up to 3 pixels on both axes from the last accepted point, so a
// resting finger reports no motion. The point itself still goes on.
class CJitterFilter {
public:
    static constexpr int kThreshold = 3;
    // A touch starts at (x, y): no motion, and the point becomes the last one.
    void Start(int x, int y, PMR_MOTION_RECORD& motion);
    // A move or end at (x, y): the record's deltas are the motion since the last
    // accepted point, or 0 when that is within the threshold.
    void Next(int x, int y, PMR_MOTION_RECORD& motion);
    POINT Last() const { return m_last; }

private:
    POINT m_last = {-1000, -1000};
};

// Turns the record's velocities, accelerations and summed deltas from raw units into
// screen pixels (scaleX, scaleY: pixels per raw unit); a flipped screen reverses them.
void ScaleMotionToPixels(PMR_MOTION_RECORD& motion, BOOL flipped, double scaleX, double scaleY);

// Gesture codes handed to the layers with a touch.
enum : int {
    GESTURE_NONE = 0,
    GESTURE_MOVING_LEFT = 1,
    GESTURE_MOVING_RIGHT = 2,
    GESTURE_MOVING_UP = 3,
    GESTURE_MOVING_DOWN = 4,
    GESTURE_SWIPE_LEFT = 5,
    GESTURE_SWIPE_RIGHT = 6,
    GESTURE_SWIPE_UP = 7,
    GESTURE_SWIPE_DOWN = 8,
    GESTURE_MOVED = 9,
    GESTURE_TAP = 10,
    GESTURE_LONG_PRESS = 11,
};
// While the finger is down: from the motion record's tracker state.
int GestureWhileTouching(int trackerState);
// At the end: from the library's summary of the touch.
int GestureAtEnd(int longPress, int moved, int swipeDirection);

// Hit codes: what a touch start landed on.
enum : int {
    HIT_NONE = 0,
    HIT_BACKGROUND = 1,
    HIT_FLOAT_BAR = 2,
    HIT_TEXT_INPUT_CONTROL = 3,
    HIT_TEXT_INPUT_LAYER = 4,
    HIT_SUB_MENU_BAR = 5,
    HIT_TOUCH_PAD = 6,
    HIT_REMOTE_CONTROL = 7,
    HIT_SETTING_CENTER = 8,
    HIT_INFO_PAGE = 9,
};

// A layer as the hit test sees it, in the dialog's client pixels.
struct HitLayer {
    bool shown = false;
    RECT rect = {};
};

// Everything the hit test looks at.
struct TouchScene {
    int menuState = 1000;
    bool hasTextInputControl = false;
    std::vector<RECT> textInputAreas;  // the numbered key areas
    RECT textInputFixedAreas[2] = {};
    HitLayer textInputLayer, settingCenter, infoPage, floatBar, subMenuBar, touchPad, remoteControl;
    bool remoteHasSubPanels = false;
    RECT remoteClientRect = {};  // converted to the dialog's client pixels
};

// The hit code of a touch start at pt; for the text-input control also which of
// its parts (the fixed areas 0 and 1, numbered area i as i + 2).
int HitTestTouch(const TouchScene& scene, POINT pt, int* textInputPart);

// The step of the brightening and darkening keys, in percent.
constexpr int kBrightnessKeyStep = 5;
// Brightness after a key of the monitor: 0x42 steps through 25, 50, 75, 100, 0;
// 0x43 brightens and 0x44 darkens by kBrightnessKeyStep. -1 when the key changes nothing.
int BrightnessAfterKey(int key, int percent);

// A brightness key of the monitor held down: its key-down steps once, then every
// repeat steps again until the brightness reaches the end the key heads for (0x42
// stops at 100 instead of turning round to 0). A key-up that never comes (lost, or a
// key-down another program posted) therefore ends at that end as well; and should
// something else set the brightness meanwhile, the repeat still ends once it has
// taken the steps that cross the whole range.
class CHeldBrightnessKey {
public:
    static constexpr int kMostRepeats = 100 / kBrightnessKeyStep;

    // The key-down at the brightness percent: the new brightness, -1 when the key
    // changes nothing. The key is held from now on.
    int Press(int key, int percent);
    // A repeat at the brightness percent: the new brightness, or -1 when the repeat
    // ends; no key is held then.
    int Repeat(int percent);
    void Release() { m_key = 0; }
    // The key held, 0 when none.
    int Key() const { return m_key; }

private:
    int m_key = 0;
    int m_repeats = 0;
};

// The device-profile key (section ScreenFlip) of the flip wanted in a docking
// position; empty for a position of no name.
LPCWSTR PositionFlipKey(int position);
// The flip wanted when the profile has no key: flipped only on top of the PC.
int DefaultFlipOfPosition(int position);

// The battery percent shown for a level the curve reported.
int BatteryPercentShown(int value, bool hasCurve, int chargeState);
