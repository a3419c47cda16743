#include "TouchPipeline.h"

// Counts the feeds in progress (they nest when the client pumps messages).
class CTouchPipeline::CDelivery {
public:
    explicit CDelivery(int& depth) : m_depth(depth) { ++m_depth; }
    ~CDelivery() { --m_depth; }
    CDelivery(const CDelivery&) = delete;
    CDelivery& operator=(const CDelivery&) = delete;

private:
    int& m_depth;
};

CTouchPipeline::CTouchPipeline(const ITickClock& clock) : m_clock(clock) {
    m_filters.SetSink(this);
}

void CTouchPipeline::StartHandling(const std::vector<HardwarePosition>& positions) {
    m_hardware.Rebuild(positions, m_clock, this);
}

void CTouchPipeline::StopHandling() {
    m_hardware.Clear();
}

void CTouchPipeline::FeedSample(int hardwareIndex, int x, int y, int pressure, int flag) {
    CDelivery delivery(m_deliveryDepth);
    m_filters.FeedSample(hardwareIndex, x, y, pressure, flag);
}

void CTouchPipeline::FeedRelease(int hardwareIndex) {
    CDelivery delivery(m_deliveryDepth);
    m_filters.FeedRelease(hardwareIndex);
}

void CTouchPipeline::FeedReleaseToAll() {
    CDelivery delivery(m_deliveryDepth);
    const int highest = m_hardware.HighestHardwareIndex();
    for (int h = 0; h <= highest; ++h) m_filters.FeedRelease(h);
}

void CTouchPipeline::EndTouchOnNextRelease(int hardwareIndex) {
    if (auto tracker = m_hardware.TrackerOf(hardwareIndex)) tracker->EndTouchOnNextRelease();
}

void CTouchPipeline::OnFilteredPoint(int hardwareIndex, const PMR_TOUCH_POINT& point) {
    // Held here for the whole delivery: the client may stop handling meanwhile.
    const std::shared_ptr<CMotionTracker> tracker = m_hardware.TrackerOf(hardwareIndex);
    if (!tracker) return;
    // The tracker's y runs opposite to the controller's.
    tracker->OnSample(static_cast<int16_t>(point.x), static_cast<int16_t>(4096 - point.y),
                      point.pressure, point.flag);
}

void CTouchPipeline::OnFilteredRelease(int hardwareIndex) {
    if (const std::shared_ptr<CMotionTracker> tracker = m_hardware.TrackerOf(hardwareIndex))
        tracker->OnRelease();
}

bool CTouchPipeline::OnMotionRecord(int hardwareIndex, PMR_MOTION_RECORD* record, bool endOfTouch) {
    const WORD deviceId = m_hardware.DeviceIdOf(hardwareIndex);
    // An end without a touch in progress (after the device's end reply) carries no
    // record and reaches no client.
    if (deviceId == 0 || !record) return false;
    if (m_eventSink) {
        UINT code = PMRNOTI_TOUCH_MOVE;
        if (endOfTouch)
            code = PMRNOTI_TOUCH_END;
        else if (record->state == PMR_MOTION_TOUCH)
            code = PMRNOTI_TOUCH_START;
        PMR_TOUCH_EVENT event{};
        event.deviceId = deviceId;
        event.x = record->x;
        event.y = record->y;
        event.motion = record;
        m_eventSink->OnTouchEvent(code, event);
    }
    return true;
}
