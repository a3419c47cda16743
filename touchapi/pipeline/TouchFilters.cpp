/*
 * Cleans up a stream of samples and releases: a filter may pass a point on, alter it, turn it into
 * a release or swallow a release. Filters call each other directly, so an event has run through
 * the rest of the chain when the call returns. A release that gets through also resets the start
 * eater, the jump filter and the average, so the next touch starts fresh.
 */
#include "TouchFilters.h"

#include <cstdlib>

namespace {

int32_t RoundedMean(int64_t sum, int count) {
    return static_cast<int32_t>(static_cast<double>(sum) / count + 0.5);
}

}  // namespace

bool CTouchFilterEater::CountAndEat() {
    ++m_counter;
    // With a limit of 3, counts 1 to 3 are eaten and the fourth event is the first to pass.
    if (m_counter <= m_limit) return true;
    // The count runs on over a long touch or a long idle; past 50000 it falls back
    // to a value still beyond the limit, so it never overflows.
    if (m_counter > 50000) m_counter = m_limit + 100;
    return false;
}

void CTouchFilter_DummyEater::OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase&) {
    ResetCount();
    PassData(point);
}

void CTouchFilter_DummyEater::OnRelease(const CTouchFilterBase&) {
    // An eaten release goes no further, so a gap of up to three releases leaves the later filters'
    // state intact.
    if (!CountAndEat()) PassRelease();
}

void CTouchFilter_StartEater::OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase&) {
    if (CountAndEat())
        PassRelease();
    else
        PassData(point);
}

void CTouchFilter_StartEater::OnRelease(const CTouchFilterBase&) {
    ResetCount();
    PassRelease();
}

void CTouchFilter_Pressure::OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase&) {
    if (point.pressure != 0 && point.flag != 0x7F)
        PassData(point);
    else
        PassRelease();
}

void CTouchFilter_Pressure::OnRelease(const CTouchFilterBase&) {
    PassRelease();
}

void CTouchFilter_InBound::OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase&) {
    const PMR_TOUCH_POINT arrived = point;
    const bool haveReference = !(m_previousX == -1 && m_previousY == -1);
    // After x = 100, a sample at 450 steps 350 and goes out at the previous position, on both
    // axes. 450 is still stored, so a following 460 steps only 10 and passes unchanged.
    if (haveReference && (std::abs(m_previousX - point.x) >= m_maxStepX ||
                          std::abs(m_previousY - point.y) >= m_maxStepY)) {
        point.x = m_previousX;
        point.y = m_previousY;
    }
    m_previousX = arrived.x;
    m_previousY = arrived.y;
    m_previousPressure = arrived.pressure;
    m_previousFlag = arrived.flag;
    PassData(point);
}

void CTouchFilter_InBound::OnRelease(const CTouchFilterBase&) {
    m_previousX = -1;
    m_previousY = -1;
    PassRelease();
}

void CTouchFilter_Average::OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase&) {
    m_samples[m_next] = point;
    m_next = (m_next + 1) % kWindow;
    if (m_count < kWindow) ++m_count;

    int64_t x = 0, y = 0, pressure = 0, flag = 0;
    for (int i = 0; i < m_count; ++i) {
        x += m_samples[i].x;
        y += m_samples[i].y;
        pressure += m_samples[i].pressure;
        flag += m_samples[i].flag;
    }
    PMR_TOUCH_POINT mean{RoundedMean(x, m_count), RoundedMean(y, m_count),
                         RoundedMean(pressure, m_count), RoundedMean(flag, m_count), 0};
    PassData(mean);
}

void CTouchFilter_Average::OnRelease(const CTouchFilterBase&) {
    // Both are reset together because the sums read slots 0 to m_count - 1, which must be the
    // slots filled since the release.
    m_count = 0;
    m_next = 0;
    PassRelease();
}
