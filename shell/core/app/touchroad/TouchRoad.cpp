/*
 * Carries out the touch rules as plain calculations: a raw point is mirrored, small movements are
 * dropped, the motion record is scaled in place, and gesture and hit codes are picked. The only
 * state kept between calls is the jitter filter's last accepted point and the held key with its
 * repeat count. Start must therefore precede Next for each touch, and Press must precede Repeat.
 */
#include "touchroad/TouchRoad.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

POINT RawPointOfEvent(int eventX, int eventY, BOOL flipped) {
    POINT p = {eventX, kTouchRawSize - eventY};
    // Works on the y already mirrored above, so a flipped point gets the event's own y back:
    // (1000, 3000) becomes (1000, 1096) and then (3096, 3000).
    if (flipped) p = {kTouchRawSize - p.x, kTouchRawSize - p.y};
    return p;
}

void CJitterFilter::Start(int x, int y, PMR_MOTION_RECORD& motion) {
    motion.dx = 0;
    motion.dy = 0;
    m_last = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

void CJitterFilter::Next(int x, int y, PMR_MOTION_RECORD& motion) {
    const int cx = static_cast<int16_t>(x);
    const int cy = static_cast<int16_t>(y);
    const int dx = cx - m_last.x;
    const int dy = cy - m_last.y;
    // m_last stays put here, so a slow drift adds up instead of being lost: two moves of 2 pixels
    // give 2, which is dropped, then 4, which is reported whole.
    if (std::abs(dx) <= kThreshold && std::abs(dy) <= kThreshold) {
        motion.dx = 0;
        motion.dy = 0;
        return;
    }
    motion.dx = dx;
    motion.dy = dy;
    m_last = {cx, cy};
}

void ScaleMotionToPixels(PMR_MOTION_RECORD& motion, BOOL flipped, double scaleX, double scaleY) {
    const double s = flipped ? -1.0 : 1.0;
    motion.vx *= s * scaleX;
    motion.ax *= s * scaleX;
    motion.vy *= s * scaleY;
    motion.ay *= s * scaleY;
    // The 1 is added and the fraction cut off before the sign goes on, so a flipped screen gives
    // the exact mirror: 100 * 0.25 + 1 is 26, flipped -26.
    motion.runningDx = static_cast<int32_t>(s * static_cast<int32_t>(motion.runningDx * scaleX + 1.0));
    motion.runningDy = static_cast<int32_t>(s * static_cast<int32_t>(motion.runningDy * scaleY + 1.0));
}

int GestureWhileTouching(int trackerState) {
    switch (trackerState) {
    case PMR_MOTION_UP: return GESTURE_MOVING_UP;
    case PMR_MOTION_DOWN: return GESTURE_MOVING_DOWN;
    case PMR_MOTION_LEFT: return GESTURE_MOVING_LEFT;
    case PMR_MOTION_RIGHT: return GESTURE_MOVING_RIGHT;
    default: return GESTURE_NONE;
    }
}

int GestureAtEnd(int longPress, int moved, int swipeDirection) {
    // Movement decides first: a long press counts only for a finger that stayed put, and a swipe
    // direction only for one that moved.
    if (!moved) return longPress ? GESTURE_LONG_PRESS : GESTURE_TAP;
    switch (swipeDirection) {
    case 1: return GESTURE_SWIPE_UP;
    case 2: return GESTURE_SWIPE_DOWN;
    case 3: return GESTURE_SWIPE_LEFT;
    case 4: return GESTURE_SWIPE_RIGHT;
    default: return GESTURE_MOVED;
    }
}

namespace {
// PtInRect leaves out the right and bottom edges, so touching rectangles never both claim a point.
bool Inside(const RECT& r, POINT pt) { return ::PtInRect(&r, pt) != 0; }
bool ShownAndInside(const HitLayer& layer, POINT pt) { return layer.shown && Inside(layer.rect, pt); }
}  // namespace

// textInputPart is written only when a part is hit; otherwise the caller's old value stays.
int HitTestTouch(const TouchScene& scene, POINT pt, int* textInputPart) {
    if (scene.hasTextInputControl) {
        for (size_t i = 0; i < scene.textInputAreas.size(); ++i) {
            if (Inside(scene.textInputAreas[i], pt)) {
                if (textInputPart) *textInputPart = static_cast<int>(i) + 2;
                return HIT_TEXT_INPUT_CONTROL;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (Inside(scene.textInputFixedAreas[i], pt)) {
                if (textInputPart) *textInputPart = i;
                return HIT_TEXT_INPUT_CONTROL;
            }
        }
    }
    // A later match overrides an earlier one; the two pages return at once.
    int hit = HIT_BACKGROUND;
    if (ShownAndInside(scene.textInputLayer, pt)) hit = HIT_TEXT_INPUT_LAYER;
    // No rectangle is tested: in these menu states the shown page takes touches anywhere, even
    // over a bar. In other states it is passed over.
    if (scene.settingCenter.shown && (scene.menuState == 1105 || scene.menuState == 1106)) return HIT_SETTING_CENTER;
    if (scene.infoPage.shown && scene.menuState == 1107) return HIT_INFO_PAGE;
    if (ShownAndInside(scene.floatBar, pt)) hit = HIT_FLOAT_BAR;
    if (ShownAndInside(scene.subMenuBar, pt)) hit = HIT_SUB_MENU_BAR;
    if (ShownAndInside(scene.touchPad, pt)) hit = HIT_TOUCH_PAD;
    if (scene.remoteControl.shown) {
        if (Inside(scene.remoteControl.rect, pt)) hit = HIT_REMOTE_CONTROL;
        // The client rectangle widens the remote control's area, but only while the control itself
        // is shown.
        if (scene.remoteHasSubPanels && Inside(scene.remoteClientRect, pt)) hit = HIT_REMOTE_CONTROL;
    }
    return hit;
}

// 0 is a real brightness, so callers must test for a negative result, not for zero.
int BrightnessAfterKey(int key, int b) {
    switch (key) {
    case 0x42:
        if (b < 25) return 25;
        if (b < 50) return 50;
        if (b < 75) return 75;
        if (b < 100) return 100;
        return 0;
    case 0x43: return b >= 100 ? -1 : std::min(b + kBrightnessKeyStep, 100);
    case 0x44: return b <= 0 ? -1 : std::max(b - kBrightnessKeyStep, 0);
    default: return -1;
    }
}

int CHeldBrightnessKey::Press(int key, int percent) {
    m_key = key;
    m_repeats = 0;
    return BrightnessAfterKey(key, percent);
}

int CHeldBrightnessKey::Repeat(int percent) {
    // Only a repeat stops at 100; Press with 0x42 at 100 still wraps to 0, and the repeats climb
    // from there.
    const bool atTheEnd = m_key == 0x42 && percent >= 100;
    const int next = m_key && !atTheEnd && m_repeats < kMostRepeats ? BrightnessAfterKey(m_key, percent) : -1;
    if (next < 0) Release();
    else ++m_repeats;
    return next;
}

LPCWSTR PositionFlipKey(int position) {
    switch (position) {
    case -1: return L"PosUnk";
    case 0: return L"PosFront";
    case 1: return L"PosTop";
    case 2: return L"PosDock";
    case 7: return L"PosMobile";
    default: return L"";
    }
}

int DefaultFlipOfPosition(int position) { return position == 1 ? 1 : 0; }

int BatteryPercentShown(int value, bool hasCurve, int chargeState) {
    // With a curve the shown value is one higher, so 99 reads as 100, except in charge state 1,
    // where 99 stays 99.
    int level = value + 1;
    if (!hasCurve || (chargeState == 1 && value == 99)) level = value;
    return std::clamp(level, 0, 100);
}
