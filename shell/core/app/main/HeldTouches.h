// CHeldTouches: the touch library's events kept, in order, while the interface waits
// for something a touch must not overtake (the keyboard program getting ready under
// the text-input page), to be handled once it is there. The library's event block is
// valid only during its send, so each event is kept as a copy with its motion record.
#pragma once

#include <windows.h>

#include <deque>

#include "touchapi/PmrTouchTypes.h"

class CHeldTouches {
public:
    struct Held {
        WPARAM code = 0;
        PMR_TOUCH_EVENT event = {};
        PMR_MOTION_RECORD motion = {};
        bool hasMotion = false;
    };

    void Hold(WPARAM code, const PMR_TOUCH_EVENT& event);
    bool Empty() const { return m_held.empty(); }
    // The oldest event held, now the caller's; its event block points at its own motion
    // record only while the copy lives.
    Held TakeOldest();
    void Clear() { m_held.clear(); }

private:
    std::deque<Held> m_held;
};
