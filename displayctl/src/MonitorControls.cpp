/*
 * Plain rules that touch no device: callers pass in the readings and act on the returned level,
 * LED value or button step.
 */
#include "MonitorControls.h"

#include <algorithm>
#include <cstdint>

namespace dl::addon {

int BrightnessScale::Step() const {
    // Widened first, since the difference of two ints can overflow an int.
    const int64_t span = static_cast<int64_t>(m_max) - m_min;
    return span >= kBrightnessTopLevel ? static_cast<int>(span / kBrightnessTopLevel) : 1;
}

int BrightnessScale::Adjusted(int current, int delta) const {
    const int64_t step = Step();
    // Range 0..100 has step 5: from 52, delta 1 gives level 10 + 1 and so 55, which puts an
    // off-level value back on the grid.
    int64_t level = (static_cast<int64_t>(current) - m_min) / step + delta;
    level = std::clamp<int64_t>(level, 0, kBrightnessTopLevel);
    return static_cast<int>(m_min + step * level);
}

int LedValueForState(int executionState, int activityType) {
    switch (executionState) {
    case 0:
    case 2:
    case 5:
        return 1;
    case 1:
    case 6:
        return 3;
    case 3:
        if (activityType == 1) return 3;
        if (activityType == 2 || activityType == 3) return 0;
        return 2;
    default:
        return 2;
    }
}

ButtonStep EvaluateBrightnessButtons(bool firstDown, bool secondDown, bool& adjusting) {
    ButtonStep step;
    // Both held counts like none held, so pressing the second button ends the adjustment.
    if (firstDown != secondDown) {
        step.ledToAdjusting = !adjusting;
        adjusting = true;
        step.brightnessDelta = secondDown ? 1 : -1;
    } else if (adjusting) {
        adjusting = false;
        step.ledFromState = true;
    }
    return step;
}

}  // namespace dl::addon
