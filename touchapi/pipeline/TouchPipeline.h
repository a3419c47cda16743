// CTouchPipeline: the road of a touch inside the touch library, without a window.
// Decoded samples and releases of each touch hardware go through its filter chain
// to its motion tracker; the tracker's records come out as touch start, move and
// end events with a PMR_TOUCH_EVENT block, for the library to send to its client.
//
// The library feeds it from its link notification handler, rebuilds its hardware
// table when touch handling starts, empties it when handling stops, and answers
// the touch summary and track from the trackers. Everything runs on the library's
// thread.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "HardwareTable.h"
#include "TickClock.h"
#include "TouchFilterDispatcher.h"
#include "touchapi/PmrTouchTypes.h"

// The client side of touch events. code is PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_MOVE
// or PMRNOTI_TOUCH_END; the block and the record it points to are valid only
// during the call. The client may stop touch handling from inside it.
class ITouchEventSink {
public:
    virtual void OnTouchEvent(UINT code, PMR_TOUCH_EVENT& event) = 0;

protected:
    ~ITouchEventSink() = default;
};

class CTouchPipeline final : private ITouchFilterSink, private IMotionRecordSink {
public:
    explicit CTouchPipeline(const ITickClock& clock);
    CTouchPipeline(const CTouchPipeline&) = delete;
    CTouchPipeline& operator=(const CTouchPipeline&) = delete;

    // Null: records are still accepted, but no event goes out (no client window).
    void SetEventSink(ITouchEventSink* sink) { m_eventSink = sink; }

    // Touch handling: one position per opened link hardware, in link order.
    void StartHandling(const std::vector<HardwarePosition>& positions);
    // Safe from inside a touch event: running trackers finish their delivery first.
    void StopHandling();

    // From the link decoder: a sample or a release of hardware index h.
    void FeedSample(int hardwareIndex, int x, int y, int pressure, int flag);
    void FeedRelease(int hardwareIndex);
    // A release into the chain of every hardware index from 0 to the highest.
    void FeedReleaseToAll();
    // The device's end-of-touch reply: the next release ends h's touch.
    void EndTouchOnNextRelease(int hardwareIndex);

    const CHardwareTable& Hardware() const { return m_hardware; }
    // True while a feed runs, so also while the client handles a touch event: the
    // library defers its own destruction until the feed returns.
    bool IsDelivering() const { return m_deliveryDepth > 0; }

private:
    class CDelivery;

    void OnFilteredPoint(int hardwareIndex, const PMR_TOUCH_POINT& point) override;
    void OnFilteredRelease(int hardwareIndex) override;
    bool OnMotionRecord(int hardwareIndex, PMR_MOTION_RECORD* record, bool endOfTouch) override;

    const ITickClock& m_clock;
    CTouchFilter m_filters;
    CHardwareTable m_hardware;
    ITouchEventSink* m_eventSink = nullptr;
    int m_deliveryDepth = 0;
};
