// CTouchPauseHold: the touch client's polls that found no sample within a touch,
// held back until they are known to be a lift.
//
// The touch library counts every poll that tells it nothing new as a release. It ends
// a touch on the eighth in a row (it swallows three, and five end the touch), and
// takes a shorter pause followed by samples for a finger that lifted and landed again:
// after four such polls it eats the next samples as a landing, after five it cuts the
// touch in two there. A pause of the reports' road looks the same to it: the link's
// reader (or the system's delivery to it) held up while the controller went on, the
// samples then reaching the poll late but whole. The link alone sees that pause, and
// whether samples follow it, so it keeps the polls of such a pause back:
// - the next touch sample drops them: the touch goes on whole, only later;
// - any other notification tells them first, in their order;
// - the eighth tells them all at once, so the library ends the touch on the very poll
//   it would have ended it on anyway.
#pragma once

class CTouchPauseHold {
public:
    // The polls without a sample that make a lift for the touch library.
    static constexpr int kLiftPolls = 8;

    // A touch sample of the active device is told; gives the number of polls held
    // back since the last one, which are dropped.
    int OnTouch();
    // A poll of the active device found nothing new; gives how many such polls to
    // tell now, this one included: none while the pause is held back.
    int OnNothingNew();
    // Anything else is told; gives the number of held polls to tell before it.
    int OnOther();
    // Polling starts again: nothing is held, no touch goes on.
    void Reset() { *this = CTouchPauseHold(); }

private:
    bool m_touchGoesOn = false;  // a touch sample was the last news, no lift told since
    int m_held = 0;
};
