/*
 * Spots a hold-up from three successive reads: a gap of kGapMs or more is remembered, and only the
 * very next read, if within kBurstMs, reports it.
 */
#include "ReadHoldUp.h"

bool CReadHoldUp::Read(LONGLONG arrived, LONGLONG frequency, HoldUp* holdUp) {
    const LONGLONG before = m_last, handled = m_handled;
    m_last = arrived;
    m_handled = 0;
    const double gap = m_gapBefore, busy = m_busyBefore;
    m_gapBefore = 0;
    if (before == 0 || frequency <= 0) return false;
    const auto ms = [frequency](LONGLONG counts) { return static_cast<double>(counts) * 1000.0 / static_cast<double>(frequency); };
    const double since = ms(arrived - before);
    if (since >= kGapMs) {
        m_gapBefore = since;
        m_beforeGap = before;
        // Not handled before the next read: the reader's own work took all of the gap.
        m_busyBefore = handled >= before ? ms(handled - before) : since;
        return false;
    }
    // Reads at 100, 130 and 131 ms get past this with gap 30 and since 1.
    if (gap == 0 || since > kBurstMs) return false;
    if (holdUp) *holdUp = {gap, busy, since, m_beforeGap, before};
    return true;
}
