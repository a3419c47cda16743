// Records of captured IR for the custom IR tests.
#pragma once

#include <ostream>

#include "IrFrames.h"
#include "IrTestData.h"

namespace irtest {

// Records of a frame as learning stores them: marks and spaces alternate from a
// mark, one run-length byte per 255 units begun, the last record ends the frame.
inline IrRecordList StoredFrame(const Durations& frame) {
    IrRecordList list;
    uint32_t level = 1;
    for (size_t i = 0; i < frame.size(); ++i) {
        list.push_back(IrPulseRecord{frame[i], frame[i] / 255 + 1, i + 1 == frame.size() ? 1u : 0u, level, 0, 0});
        level ^= 1;
    }
    return list;
}

}  // namespace irtest

inline bool operator==(const IrPulseRecord& a, const IrPulseRecord& b) {
    return a.duration == b.duration && a.byteCount == b.byteCount && a.frameEnd == b.frameEnd && a.level == b.level &&
           a.repeatGap == b.repeatGap && a.continues == b.continues;
}

inline std::ostream& operator<<(std::ostream& out, const IrPulseRecord& r) {
    return out << "{" << r.duration << ", " << r.byteCount << ", end " << r.frameEnd << ", level " << r.level
               << ", repeat " << r.repeatGap << ", continues " << r.continues << "}";
}
