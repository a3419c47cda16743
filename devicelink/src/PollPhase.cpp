#include "PollPhase.h"

#include <algorithm>

namespace {

// A report this many periods after the one before starts anew: a new touch.
const LONGLONG kPausePeriods = 3;
// Each report but a touch's first gives an interval: the time since the report
// before, or from the touch's eighth report on, the mean of its last seven intervals
// (a report a millisecond or two off its place moves that by a seventh as much, where
// single intervals stray often enough to leave a long touch now and then; the first
// intervals of a touch stay single, as means from one report would all share its
// straying). The median of the last seven tells whether reports come about once a
// period: they do once it lies within a thirty-second of the period, and no longer
// once it lies more than a sixteenth away.
const size_t kIntervalsMeant = 7;
const size_t kIntervalsKept = 7;
const LONGLONG kFitDivisor = 32;
const LONGLONG kUnfitDivisor = 16;
// Within a touch the phase moves at most a hundred-and-sixtieth of a period a tick,
// so the mean period stays within a few hundredths of a millisecond of the period;
// for a few ticks after it was set, a thirty-second, to settle on the reports' mean.
const LONGLONG kStepDivisor = 160;
const LONGLONG kSettleStepDivisor = 32;
const int kSettleTicks = 3;
// A report more than a quarter period from its expected arrival strayed: it neither
// moves the phase nor widens the margin.
const LONGLONG kStrayDivisor = 4;
// The spread follows each report's distance by an eighth.
const LONGLONG kSpreadDivisor = 8;
// While no reports come, the ticks give back what following them moved the grid by,
// a quarter period a tick at most.
const LONGLONG kGiveBackDivisor = 4;

LONGLONG Distance(LONGLONG difference) { return difference < 0 ? -difference : difference; }

// The largest multiple of period not above value (value may be negative).
LONGLONG FloorTo(LONGLONG value, LONGLONG period) {
    const LONGLONG q = value / period;
    return (value % period < 0 ? q - 1 : q) * period;
}

}  // namespace

CPollPhase::CPollPhase(LONGLONG period, LONGLONG frequency, LONGLONG firstDue)
    : m_period(std::max<LONGLONG>(period, 2)), m_frequency(frequency), m_grid(firstDue), m_due(firstDue) {}

LONGLONG CPollPhase::Wrapped(LONGLONG difference) const {
    LONGLONG r = difference % m_period;
    if (r > m_period / 2) r -= m_period;
    if (r <= -m_period / 2) r += m_period;
    return r;
}

LONGLONG CPollPhase::ExpectedAfter(LONGLONG time) const {
    return m_anchor + FloorTo(time - m_anchor, m_period) + m_period;
}

// Half a millisecond beyond twice the spread, within 1 and 4 ms.
LONGLONG CPollPhase::Margin() const {
    const LONGLONG ms = m_frequency / 1000;
    return std::min(4 * ms, std::max(ms, ms / 2 + 2 * m_spread));
}

LONGLONG CPollPhase::WaitLimit() const {
    return m_awaiting ? std::max(m_due, m_expected + m_period / 2) : m_due + m_offer;
}

void CPollPhase::Ticked(LONGLONG began, LONGLONG ended, const std::vector<LONGLONG>& arrivals) {
    // What the tick gave back by waiting (for a report that did not come, or came
    // within the wait).
    const LONGLONG given = std::min(m_offer, std::max<LONGLONG>(0, began - m_due));
    m_ahead -= given;
    m_offer = 0;
    const LONGLONG continued = m_grid + given + m_period;
    const LONGLONG newestBefore = m_lastArrival;
    bool phaseSet = false;
    for (LONGLONG arrival : arrivals) phaseSet = Learn(arrival) || phaseSet;
    const bool tookNew = m_lastArrival != newestBefore;
    // Reports that paused are followed no longer: the next one sets the phase anew.
    if (!tookNew && began - m_lastArrival > kPausePeriods * m_period) m_following = false;
    if (m_following) {
        if (tookNew && !phaseSet) Step();
        // The next report: the one after the report that set the phase, else the one
        // after the report this tick awaited (a report that came so late it looks early
        // for the next one is taken by the next tick, which is not skipped).
        m_expected = ExpectedAfter((phaseSet ? m_lastArrival : m_expected) + m_period / 2);
        m_grid = m_expected + Margin();
        m_ahead += continued - m_grid;
        // A tick that found nothing, even after waiting, saw the reports end: the next
        // ones wait for nothing until reports come again.
        m_awaiting = tookNew;
    } else {
        m_grid = continued;
        m_awaiting = false;
        GiveBack();
    }
    if (m_grid <= ended) {
        const LONGLONG overran = FloorTo(ended - m_grid, m_period) + m_period;
        m_grid += overran;
        m_expected += overran;
    }
    m_due = std::max(m_grid, began + m_period / 2);
}

// The first report of each touch moves the ticks earlier more often than later, so
// without reports the grid gives back what following them moved it by, at most a
// quarter period a tick, and the mean period stays the period touch after touch too.
// Later ticks come by waiting: a tick may wait that much longer for a report, and one
// that comes (a new touch) is taken at once, never left for a longer interval that
// could join it with the next report.
void CPollPhase::GiveBack() {
    const LONGLONG step = m_period / kGiveBackDivisor;
    if (m_ahead > 0) {
        m_offer = std::min(step, m_ahead);
    } else {
        const LONGLONG back = std::min(step, -m_ahead);
        m_grid -= back;
        m_ahead += back;
    }
}

bool CPollPhase::Learn(LONGLONG arrival) {
    if (arrival <= m_lastArrival) return false;  // known already
    const bool pause = m_lastArrival == 0 || arrival - m_lastArrival > kPausePeriods * m_period;
    const bool wasPeriodic = m_periodic;
    if (pause) m_run.clear();
    m_run.push_back(arrival);
    if (m_run.size() > kIntervalsMeant + 1) m_run.pop_front();
    if (!pause) {
        const bool meant = m_run.size() == kIntervalsMeant + 1;
        m_intervals.push_back(meant ? (arrival - m_run.front()) / static_cast<LONGLONG>(kIntervalsMeant)
                                    : arrival - m_lastArrival);
        if (m_intervals.size() > kIntervalsKept) m_intervals.pop_front();
        UpdatePeriodic();
    }
    m_lastArrival = arrival;
    if (!m_periodic) {
        m_following = false;
        return false;
    }
    if (pause || !wasPeriodic) {
        SetPhase(arrival);
        return true;
    }
    if (m_following) Observe(arrival);
    return false;
}

void CPollPhase::UpdatePeriodic() {
    if (m_intervals.size() < kIntervalsKept) return;
    std::vector<LONGLONG> sorted(m_intervals.begin(), m_intervals.end());
    std::nth_element(sorted.begin(), sorted.begin() + kIntervalsKept / 2, sorted.end());
    const LONGLONG off = Distance(sorted[kIntervalsKept / 2] - m_period);
    if (off <= m_period / kFitDivisor) m_periodic = true;
    if (off > m_period / kUnfitDivisor) m_periodic = false;
}

void CPollPhase::SetPhase(LONGLONG arrival) {
    m_anchor = arrival;
    m_expected = arrival;
    m_following = true;
    m_settling = kSettleTicks;
}

void CPollPhase::Observe(LONGLONG arrival) {
    const LONGLONG distance = Distance(Wrapped(arrival - m_anchor));
    if (distance <= m_period / kStrayDivisor) m_spread += (distance - m_spread) / kSpreadDivisor;
}

void CPollPhase::Step() {
    const LONGLONG deviation = Wrapped(m_lastArrival - m_anchor);
    if (Distance(deviation) > m_period / kStrayDivisor) return;  // a stray report moves nothing
    const LONGLONG step = m_period / (m_settling > 0 ? kSettleStepDivisor : kStepDivisor);
    if (m_settling > 0) --m_settling;
    m_anchor = m_lastArrival - deviation + std::min(step, std::max(-step, deviation));
}
