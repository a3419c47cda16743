// CPollPhase: when the poll's next tick falls. The period never changes; its phase
// follows the arrivals of the device's reports. A device sends a report every period
// on a clock of its own: a tick that comes a small margin after a report is expected
// finds it waiting about that margin (instead of anywhere up to a whole period), and
// two reports seldom fall between two ticks, where the older one would be lost.
//
// The first report after a pause (a new touch) sets the phase at once; later reports
// move it a little at most each, so it follows the device's clock without chasing one
// report that came late. The margin covers how far reports have lately strayed from
// where they were expected, the one that strayed most weighing longest. Without
// reports the ticks keep their grid.
//
// Times are performance-counter ticks.
#pragma once

#include <windows.h>

#include <vector>

class CPollPhase {
public:
    CPollPhase(LONGLONG period, LONGLONG frequency);

    // The tick due at `due` has run and taken reports that arrived at `arrivals`
    // (oldest first; none: nothing new). Returns when the next tick is due: one period
    // on while nothing new came, else the next expected arrival plus the margin.
    LONGLONG Next(LONGLONG due, const std::vector<LONGLONG>& arrivals);

    // How long after an expected arrival a tick comes.
    LONGLONG Margin() const;

private:
    // Wraps a time difference into (-period / 2, period / 2].
    LONGLONG Wrapped(LONGLONG difference) const;
    void Follow(LONGLONG arrival);

    LONGLONG m_period;
    LONGLONG m_frequency;
    LONGLONG m_anchor = 0;       // when a report was expected; the rest are whole periods away
    LONGLONG m_lastArrival = 0;  // of the newest report seen
    LONGLONG m_straying = 0;     // the largest recent distance from the expected arrival, fading
};
