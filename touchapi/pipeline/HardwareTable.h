// CHardwareTable: the touch hardware the library handles, one position per opened
// link hardware in link order, each with its hardware index, the device id of the
// device record it matched (0 when none) and its motion tracker.
//
// Trackers are held by shared ownership: a delivery keeps the tracker it runs, so
// when the client stops touch handling from inside its touch handler the table is
// emptied at once and each running tracker is freed when its delivery returns.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "MotionTracker.h"

struct HardwarePosition {
    int hardwareIndex = 0;  // the hardware's index in the device link library
    WORD deviceId = 0;      // 0: no device record matched; the tracker stays unconfigured
    int endFactor = 1;      // 1, or 20 for controllers that report releases in bursts
};

class CHardwareTable {
public:
    // Replaces the positions and their trackers; trackers of positions with a device
    // id report to sink.
    void Rebuild(const std::vector<HardwarePosition>& positions, const ITickClock& clock,
                 IMotionRecordSink* sink);
    void Clear();

    bool IsEmpty() const { return m_positions.empty(); }
    // Largest hardware index of the positions; 0 when there are none.
    int HighestHardwareIndex() const { return m_highest; }
    // Device id at the first position of hardware index h; 0 when none, or when h is
    // negative or above the highest hardware index.
    WORD DeviceIdOf(int hardwareIndex) const;
    // Hardware index at the first position of that id; 0 for id 0 or an unknown id.
    int HardwareIndexOf(WORD deviceId) const;
    // The same, but -1 for id 0 or an id no position holds.
    int FindHardwareIndexOf(WORD deviceId) const;
    // Tracker at the first position of hardware index h; null when none.
    std::shared_ptr<CMotionTracker> TrackerOf(int hardwareIndex) const;

private:
    struct Position {
        HardwarePosition binding;
        std::shared_ptr<CMotionTracker> tracker;
    };
    const Position* Find(int hardwareIndex) const;

    std::vector<Position> m_positions;
    int m_highest = 0;
};
