// CPollPhase: when the poll's next tick falls. The period never changes; its phase
// follows the arrivals of the device's reports. A device sends a report every period
// on a clock of its own: a tick that comes a small margin after a report is expected
// finds it waiting about that margin (instead of anywhere up to a whole period), and
// two reports seldom fall between two ticks, where the older one would be lost.
//
// The first report after a pause (a new touch) sets the phase at once; later reports
// move it a little at most per period, so it follows the device's clock without
// chasing one report that came late. The margin grows with how far reports stray from
// where they were expected. Without reports the ticks keep their grid.
//
// Times are performance-counter ticks.
#pragma once

#include <windows.h>

class CPollPhase {
public:
    CPollPhase(LONGLONG period, LONGLONG frequency);

    // The tick due at `due` has run and taken the reports that had arrived, the newest
    // at `newestArrival` (0 before the first). Returns when the next tick is due: one
    // period on while nothing new came, else the next expected arrival plus the margin.
    LONGLONG Next(LONGLONG due, LONGLONG newestArrival);

    // How long after an expected arrival a tick comes.
    LONGLONG Margin() const;

private:
    // Wraps a time difference into (-period / 2, period / 2].
    LONGLONG Wrapped(LONGLONG difference) const;

    LONGLONG m_period;
    LONGLONG m_frequency;
    LONGLONG m_anchor = 0;       // when a report was expected; the rest are whole periods away
    LONGLONG m_lastArrival = 0;  // of the newest report seen
    LONGLONG m_straying = 0;     // running mean of how far arrivals were from expected
};
