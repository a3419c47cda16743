// CReadHoldUp: tells, from the times the reader got a device's reports, when the
// reader fell behind. A device hands its reports over one at a time, a period or more
// apart; reports that reach the reader a small fraction of that apart right after a
// gap waited for it in the system's queue: the reader (or the system's delivery to
// this process) was held up for about that gap. A machine too busy to run the reader
// does this, and a touch then looks to the touch library like a finger that left.
// How long the reader took over the report before the gap, from that read's end to
// the next read's start, tells whether its own work held it up, or it was waiting for
// the system all along.
#pragma once

#include <windows.h>

class CReadHoldUp {
public:
    struct HoldUp {
        double gapMs;   // between the report read before the gap and the first after it
        double busyMs;  // the reader's own share of the report before the gap
        double nextMs;  // between the first report after the gap and the next: the burst
        LONGLONG before, after;  // when the reports either side of the gap were read
    };
    // A report read at `arrived` (frequency: counter ticks a second, of the clock the
    // arrivals are stamped on); true (with what was held up) when it is the second of
    // reports read at once right after a gap: each hold-up is told once.
    bool Read(LONGLONG arrived, LONGLONG frequency, HoldUp* holdUp);
    // The reader issued its next read at `at`: it is done with the report it read last.
    void Handled(LONGLONG at) { m_handled = at; }

    // A gap this long or longer may have held reports back (two periods of the
    // fastest controllers) ...
    static constexpr double kGapMs = 16;
    // ... when the report after it is followed this closely: no device hands two
    // reports over less than half the fastest period apart (reports that waited come
    // as fast as the system hands them over, which a busy machine slows down).
    static constexpr double kBurstMs = 4;

private:
    LONGLONG m_last = 0;     // when the last report was read; 0 before the first
    LONGLONG m_handled = 0;  // when the reader had handled it; 0 not yet
    LONGLONG m_beforeGap = 0;  // when the report before that gap was read
    double m_gapBefore = 0;    // the gap before the last report, while it may start a burst
    double m_busyBefore = 0;
};
