/*
 * Queues touch events first in, first out, copying the motion record by value when there is one.
 */
#include "HeldTouches.h"

void CHeldTouches::Hold(WPARAM code, const PMR_TOUCH_EVENT& event) {
    Held held;
    held.code = code;
    held.event = event;
    held.hasMotion = event.motion != nullptr;
    if (held.hasMotion) held.motion = *event.motion;
    held.event.motion = nullptr;  // pointed at the copy as it is taken
    m_held.push_back(held);
}

// Callers must test Empty first, since front() on an empty deque is undefined.
CHeldTouches::Held CHeldTouches::TakeOldest() {
    Held held = m_held.front();
    m_held.pop_front();
    return held;
}
