/*
 * Cuts a record list into frames and compares two of them within a tolerance. An IrFrame points
 * into its list, so it is valid only until that list changes or goes away.
 */
#include "IrFrames.h"

#include <algorithm>

IrFrame FrameOf(const IrRecordList& list, size_t n) {
    size_t begin = 0;
    for (size_t ends = 0; ends < n; ++begin) {
        // With frame ends at records 2 and 4 of a five-record list, frame 1 is records 3 and 4,
        // frame 2 is empty and frame 3 stops here.
        if (begin >= list.size()) return IrFrame();
        if (list[begin].frameEnd) ++ends;
    }
    size_t end = begin;
    while (end < list.size() && !list[end].frameEnd) ++end;
    if (end < list.size()) ++end;  // the frame end belongs to its frame
    IrFrame frame;
    if (end > begin) {
        frame.records = list.data() + begin;
        frame.count = end - begin;
    }
    return frame;
}

size_t CompleteFrameCount(const IrRecordList& list) {
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [](const IrPulseRecord& r) { return r.frameEnd != 0; }));
}

IrFrame LastFrame(const IrRecordList& list) {
    const size_t complete = CompleteFrameCount(list);
    return FrameOf(list, complete > 0 ? complete - 1 : 0);
}

bool DurationsMatch(uint32_t a, uint32_t b, const IrTolerance& tolerance) {
    const uint64_t difference = a > b ? a - b : b - a;
    // The percentage is taken of b and rounds down: for b = 10 at 25 percent it gives 2, so the
    // absolute limit decides.
    return difference < static_cast<uint64_t>(tolerance.percentage) * b / 100 || difference < tolerance.absolute;
}

int CompareFrames(const IrFrame& a, const IrFrame& b, const IrTolerance& tolerance, IrCompareOptions options) {
    if (!a.Exists() || !b.Exists()) return kIrFrameMissing;
    if (!options.ignoreLengths && a.count != b.count) return kIrFrameLengthDiffers;
    // Both counts are at least 1 here, so this cannot wrap; two one-record frames match with
    // nothing compared.
    const size_t compared = std::min(a.count, b.count) - 1;
    for (size_t i = 0; i < compared; ++i) {
        const IrPulseRecord& x = a.records[i];
        const IrPulseRecord& y = b.records[i];
        if (options.skipFrameEnds && (x.frameEnd || y.frameEnd)) continue;
        if (!DurationsMatch(x.duration, y.duration, tolerance)) return kIrFrameDiffers;
    }
    return kIrFrameMatches;
}
