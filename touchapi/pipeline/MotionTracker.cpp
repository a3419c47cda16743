#include "MotionTracker.h"

#include <cstdlib>

CMotionTracker::CMotionTracker(const ITickClock& clock, size_t recordCapacity)
    : m_clock(clock), m_records(recordCapacity) {}

void CMotionTracker::Configure(IMotionRecordSink* sink, int hardwareIndex, int endFactor) {
    CSingleLock lock(&m_lock, TRUE);
    m_sink = sink;
    m_hardwareIndex = hardwareIndex;
    m_endFactor = endFactor > 0 ? endFactor : 1;
    m_halfWidth = kHalfWidth;
    m_halfHeight = kHalfHeight;
}

void CMotionTracker::OnSample(int16_t x, int16_t y, int32_t pressure, int32_t flag) {
    CSingleLock lock(&m_lock, TRUE);
    m_countdown = 0;
    m_active = false;
    const uint8_t inBox = Classify(x, y);
    PMR_MOTION_RECORD& record = m_records.Append(MakeRecord(x, y, inBox, pressure, flag));
    // Releases delivered while the client handles this record do not count; when
    // the touch ended meanwhile (the device's end reply and a release arrived
    // inside the handler), it stays ended.
    if (Report(&record, m_records.LastOrdinal(), false)) m_active = true;
}

void CMotionTracker::OnRelease() {
    CSingleLock lock(&m_lock, TRUE);
    if (!m_active || m_ending) return;
    // Compared as "at least": the device's end-of-touch reply sets the count to its
    // end, so the next release goes past it.
    if (++m_countdown < EndCount()) return;
    EndTouch();
}

void CMotionTracker::EndTouchOnNextRelease() {
    CSingleLock lock(&m_lock, TRUE);
    m_countdown = EndCount();
    m_active = true;
}

TouchSummary CMotionTracker::GetSummary() const {
    CSingleLock lock(&m_lock, TRUE);
    return SummarizeTouch(m_records);
}

void CMotionTracker::AppendTrack(CDWordArray& directions, CDWordArray& distances,
                                 CDWordArray& counts) const {
    CSingleLock lock(&m_lock, TRUE);
    AppendMotionTrack(m_records, directions, distances, counts);
}

uint8_t CMotionTracker::Classify(int x, int y) {
    if (m_state == PMR_MOTION_NONE) {
        CentreBoxOn(x, y);
        m_state = PMR_MOTION_TOUCH;
        return 0;
    }
    if (x >= m_box.left && x < m_box.right && y >= m_box.top && y < m_box.bottom) {
        m_state = PMR_MOTION_HOLD;
        return 1;
    }
    const int dx = x - m_centre.x;
    const int dy = y - m_centre.y;
    // Ties count as horizontal.
    if (std::abs(dx) >= std::abs(dy))
        m_state = dx > 0 ? PMR_MOTION_RIGHT : PMR_MOTION_LEFT;
    else
        m_state = dy > 0 ? PMR_MOTION_DOWN : PMR_MOTION_UP;
    CentreBoxOn(x, y);
    return 0;
}

void CMotionTracker::CentreBoxOn(int x, int y) {
    m_box = RECT{x - m_halfWidth, y - m_halfHeight, x + m_halfWidth, y + m_halfHeight};
    m_centre = POINT{(m_box.left + m_box.right) / 2, (m_box.top + m_box.bottom) / 2};
}

PMR_MOTION_RECORD CMotionTracker::MakeRecord(int x, int y, uint8_t inBox, int32_t pressure,
                                             int32_t flag) const {
    PMR_MOTION_RECORD r{};
    r.x = x;
    r.y = y;
    r.state = m_state;
    r.time = m_clock.NowMs();
    r.inBox = inBox;
    r.pressure = pressure;
    r.flag = flag;
    const PMR_MOTION_RECORD* previous = m_records.Last();
    if (!previous) return r;

    r.dx = x - previous->x;
    r.dy = y - previous->y;
    if (r.time == previous->time) {
        r.vx = previous->vx;
        r.vy = previous->vy;
        r.ax = previous->ax;
        r.ay = previous->ay;
    } else {
        const double t = static_cast<double>(r.time - previous->time);  // wraps as the clock does
        r.vx = r.dx / t;
        r.vy = r.dy / t;
        if (previous->vx != 0.0 && previous->vy != 0.0) {
            r.ax = (r.vx - previous->vx) / t;
            r.ay = (r.vy - previous->vy) / t;
        }
    }
    r.runningDx = previous->consumed ? r.dx : previous->runningDx + r.dx;
    r.runningDy = previous->consumed ? r.dy : previous->runningDy + r.dy;
    return r;
}

bool CMotionTracker::Report(PMR_MOTION_RECORD* record, uint64_t ordinal, bool endOfTouch) {
    if (!m_sink) return true;
    const bool accepted = m_sink->OnMotionRecord(m_hardwareIndex, record, endOfTouch);
    // The client ran meanwhile; the record may have gone with its touch.
    PMR_MOTION_RECORD* held = record ? m_records.Find(ordinal) : nullptr;
    if (accepted && held) held->consumed = 1;
    return held != nullptr;
}

void CMotionTracker::EndTouch() {
    // Releases delivered from inside the client's end handler cannot end the same
    // touch a second time.
    m_ending = true;
    Report(m_records.Last(), m_records.LastOrdinal(), true);
    m_ending = false;
    m_state = PMR_MOTION_NONE;
    m_records.Clear();
    m_active = false;
    m_countdown = 0;
}
