#include "PollPhase.h"

#include <algorithm>

namespace {

// A report this many periods after the one before starts anew: a new touch.
const LONGLONG kPausePeriods = 3;
// The phase moves at most a sixteenth of a period toward one report.
const LONGLONG kStepDivisor = 16;
// Weight of one report in the running mean of the straying: one eighth.
const LONGLONG kStrayingWeight = 8;

}  // namespace

CPollPhase::CPollPhase(LONGLONG period, LONGLONG frequency) : m_period(std::max<LONGLONG>(period, 2)), m_frequency(frequency) {}

LONGLONG CPollPhase::Wrapped(LONGLONG difference) const {
    LONGLONG r = difference % m_period;
    if (r > m_period / 2) r -= m_period;
    if (r <= -m_period / 2) r += m_period;
    return r;
}

LONGLONG CPollPhase::Margin() const {
    const LONGLONG ms = m_frequency / 1000;
    return std::min(4 * ms, std::max(ms, 3 * ms / 4 + 2 * m_straying));
}

LONGLONG CPollPhase::Next(LONGLONG due, LONGLONG newestArrival) {
    if (newestArrival == 0 || newestArrival == m_lastArrival) return due + m_period;
    const bool afterPause = m_lastArrival == 0 || newestArrival - m_lastArrival > kPausePeriods * m_period;
    m_lastArrival = newestArrival;
    if (afterPause) {
        m_anchor = newestArrival;
    } else {
        // How far the report came from the nearest arrival the phase expected.
        const LONGLONG deviation = Wrapped(newestArrival - m_anchor);
        m_straying += ((deviation < 0 ? -deviation : deviation) - m_straying) / kStrayingWeight;
        const LONGLONG step = m_period / kStepDivisor;
        m_anchor = newestArrival - deviation + std::min(step, std::max(-step, deviation));
    }
    return m_anchor + m_period + Margin();
}
