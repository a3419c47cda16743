#include "TouchPauseHold.h"

int CTouchPauseHold::OnTouch() {
    const int dropped = m_held;
    m_held = 0;
    m_touchGoesOn = true;
    return dropped;
}

int CTouchPauseHold::OnNothingNew() {
    if (!m_touchGoesOn) return 1;
    if (++m_held < kLiftPolls) return 0;
    // A lift: told at once, and the polls after it as they come.
    const int lift = m_held;
    m_held = 0;
    m_touchGoesOn = false;
    return lift;
}

int CTouchPauseHold::OnOther() {
    const int held = m_held;
    m_held = 0;
    return held;
}
