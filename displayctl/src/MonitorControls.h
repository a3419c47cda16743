// The monitor's controls as plain rules: brightness levels over the monitor's
// logical range, the front LED for an adapter state, and the two brightness buttons.
#pragma once

namespace dl::addon {

// Brightness moves in levels 0..kBrightnessTopLevel over the logical range.
constexpr int kBrightnessTopLevel = 19;

class BrightnessScale {
public:
    BrightnessScale(int min, int max) : m_min(min), m_max(max) {}

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    // (max - min) / 19 when the range holds 19 steps or more, else 1.
    int Step() const;
    bool Accepts(int value) const { return value >= m_min && value <= m_max; }
    // The value delta levels away from current's level, the level kept within 0..19.
    // A narrow range still runs through all 20 levels, so the result may pass max.
    int Adjusted(int current, int delta) const;

private:
    int m_min;
    int m_max;
};

// Front LED values shown while the adapter changes its mode and while a brightness
// button is held; otherwise the LED follows LedValueForState.
constexpr int kLedWhileChanging = 1;
constexpr int kLedWhileAdjusting = 2;

// The LED value (0..3) for the adapter's execution state and activity type.
int LedValueForState(int executionState, int activityType);

// What one look at the brightness buttons asks for.
struct ButtonStep {
    bool ledToAdjusting = false;  // a press began: the LED shows it
    int brightnessDelta = 0;      // -1, 0 or +1 level
    bool ledFromState = false;    // the press ended: the LED follows the adapter again
};

// firstDown lowers and secondDown raises the brightness while it alone is held;
// adjusting marks a press in progress and is updated.
ButtonStep EvaluateBrightnessButtons(bool firstDown, bool secondDown, bool& adjusting);

}  // namespace dl::addon
