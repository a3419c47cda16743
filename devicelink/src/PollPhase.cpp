#include "PollPhase.h"

#include <algorithm>

namespace {

// A report this many periods after the one before starts anew: a new touch.
const LONGLONG kPausePeriods = 3;
// The phase moves at most a sixteenth of a period toward one report.
const LONGLONG kStepDivisor = 16;
// The straying fades by a sixty-fourth with every report that strays less.
const LONGLONG kFadeDivisor = 64;

}  // namespace

CPollPhase::CPollPhase(LONGLONG period, LONGLONG frequency) : m_period(std::max<LONGLONG>(period, 2)), m_frequency(frequency) {}

LONGLONG CPollPhase::Wrapped(LONGLONG difference) const {
    LONGLONG r = difference % m_period;
    if (r > m_period / 2) r -= m_period;
    if (r <= -m_period / 2) r += m_period;
    return r;
}

// Half a millisecond beyond the straying, within 1 and 4 ms.
LONGLONG CPollPhase::Margin() const {
    const LONGLONG ms = m_frequency / 1000;
    return std::min(4 * ms, std::max(ms, ms / 2 + m_straying));
}

void CPollPhase::Follow(LONGLONG arrival) {
    if (arrival <= m_lastArrival) return;  // known already
    const bool afterPause = m_lastArrival == 0 || arrival - m_lastArrival > kPausePeriods * m_period;
    m_lastArrival = arrival;
    if (afterPause) {
        m_anchor = arrival;
        return;
    }
    // How far the report came from the nearest arrival the phase expected.
    const LONGLONG deviation = Wrapped(arrival - m_anchor);
    const LONGLONG distance = deviation < 0 ? -deviation : deviation;
    m_straying = std::max(distance, m_straying - m_straying / kFadeDivisor);
    const LONGLONG step = m_period / kStepDivisor;
    m_anchor = arrival - deviation + std::min(step, std::max(-step, deviation));
}

LONGLONG CPollPhase::Next(LONGLONG due, const std::vector<LONGLONG>& arrivals) {
    const LONGLONG before = m_lastArrival;
    for (LONGLONG arrival : arrivals) Follow(arrival);
    if (m_lastArrival == before) return due + m_period;
    return m_anchor + m_period + Margin();
}
