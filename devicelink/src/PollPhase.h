// CPollPhase: when the poll's ticks fall. They come one period apart on a grid; a
// touch controller that reports once a period, on a clock of its own, gets the grid's
// phase moved to its reports: a tick that comes a small margin after a report is
// expected finds it waiting about that margin (instead of anywhere up to a whole
// period), and two reports seldom fall between two ticks, where the older one would
// be lost.
//
// - The phase follows the reports only while they come about once a period (the
//   median of the recent intervals between them lies within a thirty-second of the
//   period; from a touch's eighth report on, each interval is the mean of the touch's
//   last seven, so that reports a millisecond or two off their places, as transports
//   make them, do not leave a long touch). Reports of any other rate leave the ticks
//   on their fixed grid: a phase chosen for one report would be wrong for the next.
// - The first report after a pause (a new touch) sets the phase at once; within a
//   touch the phase moves by at most a small step per tick, so the mean period stays
//   the period whatever the reports do, and one report that came late does not drag
//   the ticks after it.
// - The margin covers how far reports have lately strayed from where they were
//   expected. A report later than that gets a second chance: while it is awaited the
//   tick may wait for it up to half a period past its expected arrival (WaitLimit),
//   instead of leaving it a whole period behind.
// - Two ticks are never due less than half a period apart, and a tick that ran long
//   does not bring on the ones it overran: the next one still ahead follows.
//
// Times are performance-counter ticks.
#pragma once

#include <windows.h>

#include <deque>
#include <vector>

class CPollPhase {
public:
    // The first tick is due at firstDue.
    CPollPhase(LONGLONG period, LONGLONG frequency, LONGLONG firstDue);

    // When the next tick is due.
    LONGLONG Due() const { return m_due; }
    // Until when that tick may wait past Due() for a report that is not there yet:
    // Due() itself when it awaits none.
    LONGLONG WaitLimit() const;
    // The tick that began at `began` and ended at `ended` took reports that arrived at
    // `arrivals` (oldest first; none: nothing new). Sets when the next one is due.
    void Ticked(LONGLONG began, LONGLONG ended, const std::vector<LONGLONG>& arrivals);

    // How long after an expected arrival a tick comes.
    LONGLONG Margin() const;
    // Whether the ticks follow the reports' phase (else they keep their grid).
    bool Follows() const { return m_following; }

private:
    // Wraps a time difference into (-period / 2, period / 2].
    LONGLONG Wrapped(LONGLONG difference) const;
    // The first expected arrival after `time`.
    LONGLONG ExpectedAfter(LONGLONG time) const;
    // Takes one report into account; true when it set the phase.
    bool Learn(LONGLONG arrival);
    // Whether the recent intervals between reports tell that they come once a period.
    void UpdatePeriodic();
    void SetPhase(LONGLONG arrival);
    // A report while the phase is followed: how far it strayed.
    void Observe(LONGLONG arrival);
    // Moves the phase a step toward the newest report.
    void Step();
    void GiveBack();

    LONGLONG m_period;
    LONGLONG m_frequency;
    LONGLONG m_grid;  // when the next tick is due on the grid, before the minimum spacing
    LONGLONG m_due;
    LONGLONG m_lastArrival = 0;    // of the newest report seen; 0 before the first
    std::deque<LONGLONG> m_run;        // arrivals of the touch's last eight reports (since a pause), oldest first
    std::deque<LONGLONG> m_intervals;  // up to the recent reports (see PollPhase.cpp), newest last, pauses left out
    bool m_periodic = false;       // the recent reports came about once a period
    bool m_following = false;
    LONGLONG m_anchor = 0;         // when a report was expected; the others are whole periods away
    LONGLONG m_expected = 0;       // the arrival the next tick is placed after
    LONGLONG m_spread = 0;         // how far reports lately strayed from the expected arrival, smoothed
    int m_settling = 0;            // ticks left in which the phase may take larger steps
    bool m_awaiting = false;       // the next tick waits for its report
    LONGLONG m_ahead = 0;          // how far following the reports moved the grid earlier
    LONGLONG m_offer = 0;          // how much later than due the next tick may come, giving back
};
