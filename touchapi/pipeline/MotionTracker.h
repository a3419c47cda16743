// CMotionTracker: turns the filtered samples of one touch hardware into motion
// records with a gesture state, decides when the touch has ended, and hands every
// record to its sink (the library, which sends it to the client as a touch start,
// move or end).
#pragma once

#include <windows.h>

#include <cstdint>

#include "MotionRecordList.h"
#include "TickClock.h"
#include "TouchSummary.h"
#include "classlib/Sync.h"

// Where a configured tracker reports. The record is valid only during the call and
// is null only for an end that found no touch in progress. The answer says whether
// the record was delivered (it is then marked consumed).
//
// The sink may run client code that stops touch handling or starts a nested touch
// delivery (a client that pumps messages); the tracker re-checks what it still
// holds after every call.
class IMotionRecordSink {
public:
    virtual bool OnMotionRecord(int hardwareIndex, PMR_MOTION_RECORD* record, bool endOfTouch) = 0;

protected:
    ~IMotionRecordSink() = default;
};

class CMotionTracker {
public:
    // Gesture box half sizes of a configured tracker.
    static constexpr int kHalfWidth = 40;
    static constexpr int kHalfHeight = 60;
    // A touch ends on this many consecutive releases, times the end factor.
    static constexpr int kReleasesToEnd = 5;

    explicit CMotionTracker(const ITickClock& clock,
                            size_t recordCapacity = CMotionRecordList::kDefaultCapacity);
    CMotionTracker(const CMotionTracker&) = delete;
    CMotionTracker& operator=(const CMotionTracker&) = delete;

    // Binds the tracker to a sink. An unconfigured tracker still tracks (with a
    // 10 x 10 box) but reports nothing. endFactor: 1, or 20 for controllers that
    // report releases in bursts.
    void Configure(IMotionRecordSink* sink, int hardwareIndex, int endFactor);

    // A filtered sample in tracker coordinates (y already inverted).
    void OnSample(int16_t x, int16_t y, int32_t pressure, int32_t flag);
    // A filtered release; enough of them in a row end the touch.
    void OnRelease();
    // The device said the touch is over: the next release ends it.
    void EndTouchOnNextRelease();

    TouchSummary GetSummary() const;
    void AppendTrack(CDWordArray& directions, CDWordArray& distances, CDWordArray& counts) const;

    int State() const { return m_state; }
    bool IsActive() const { return m_active; }
    size_t RecordCount() const { return m_records.Size(); }
    int HardwareIndex() const { return m_hardwareIndex; }

private:
    int EndCount() const { return kReleasesToEnd * m_endFactor; }
    // Sets the state for a sample at (x, y) and moves the box; returns "in box".
    uint8_t Classify(int x, int y);
    void CentreBoxOn(int x, int y);
    PMR_MOTION_RECORD MakeRecord(int x, int y, uint8_t inBox, int32_t pressure, int32_t flag) const;
    // Sends the record, then marks it consumed when it was accepted and is still
    // held; returns whether it is still held (always true when unconfigured).
    bool Report(PMR_MOTION_RECORD* record, uint64_t ordinal, bool endOfTouch);
    void EndTouch();

    const ITickClock& m_clock;
    RECT m_box{};
    POINT m_centre{};
    int m_state = PMR_MOTION_NONE;
    int m_halfWidth = 5;
    int m_halfHeight = 5;
    CMotionRecordList m_records;
    IMotionRecordSink* m_sink = nullptr;  // null: unconfigured
    int m_hardwareIndex = -1;
    int m_countdown = 0;  // releases since the last sample
    bool m_active = false;
    bool m_ending = false;  // while the end of the touch is being reported
    int m_endFactor = 1;
    // Sample handling against the device's end-of-touch reply; re-entrant, so the
    // client may ask for the summary from inside its handler.
    mutable CCriticalSection m_lock;
};
