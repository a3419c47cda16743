/*
 * Keeps the touch hardware positions in a vector and answers lookups by hardware index or device
 * id with linear scans in which the first match wins. Rebuild and Clear replace the vector whole
 * and update the highest index with it, because DeviceIdOf uses that index as its upper bound.
 * TrackerOf hands out shared ownership, so a caller can finish with a tracker the table has
 * already dropped.
 */
#include "HardwareTable.h"

#include <algorithm>

void CHardwareTable::Rebuild(const std::vector<HardwarePosition>& positions,
                             const ITickClock& clock, IMotionRecordSink* sink) {
    std::vector<Position> rebuilt;
    rebuilt.reserve(positions.size());
    int highest = 0;
    for (const HardwarePosition& binding : positions) {
        auto tracker = std::make_shared<CMotionTracker>(clock);
        if (binding.deviceId != 0) tracker->Configure(sink, binding.hardwareIndex, binding.endFactor);
        rebuilt.push_back(Position{binding, std::move(tracker)});
        highest = std::max(highest, binding.hardwareIndex);
    }
    // Swapped in whole: a tracker that is running keeps itself alive meanwhile.
    m_positions.swap(rebuilt);
    m_highest = highest;
}

void CHardwareTable::Clear() {
    std::vector<Position>().swap(m_positions);
    m_highest = 0;
}

WORD CHardwareTable::DeviceIdOf(int hardwareIndex) const {
    if (hardwareIndex < 0 || hardwareIndex > m_highest) return 0;
    const Position* position = Find(hardwareIndex);
    return position ? position->binding.deviceId : 0;
}

int CHardwareTable::HardwareIndexOf(WORD deviceId) const {
    const int found = FindHardwareIndexOf(deviceId);
    // 0 is also a valid hardware index, so a caller that must tell "not found" apart needs
    // FindHardwareIndexOf.
    return found < 0 ? 0 : found;
}

int CHardwareTable::FindHardwareIndexOf(WORD deviceId) const {
    // Without this check, id 0 would match the first position that has no device record.
    if (deviceId == 0) return -1;
    for (const Position& position : m_positions)
        if (position.binding.deviceId == deviceId) return position.binding.hardwareIndex;
    return -1;
}

std::shared_ptr<CMotionTracker> CHardwareTable::TrackerOf(int hardwareIndex) const {
    const Position* position = Find(hardwareIndex);
    return position ? position->tracker : nullptr;
}

const CHardwareTable::Position* CHardwareTable::Find(int hardwareIndex) const {
    for (const Position& position : m_positions)
        if (position.binding.hardwareIndex == hardwareIndex) return &position;
    return nullptr;
}
