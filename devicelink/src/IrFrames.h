// Captured IR as mark/space records, the frames a record list falls into, and how
// two frames are compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One mark or space. The same 24 bytes in memory and in the custom IR file.
struct IrPulseRecord {
    uint32_t duration;   // in units of 20 microseconds: the sum of the run lengths that made it
    uint32_t byteCount;  // how many run-length bytes made it
    uint32_t frameEnd;   // 1 on the record that ends a frame (a long space)
    uint32_t level;      // 1 mark, 0 space
    uint32_t repeatGap;  // 1 when the frame ended on a space close to the previous frame gap
    uint32_t continues;  // 1 while the record's run goes on in the next capture report
};
static_assert(sizeof(IrPulseRecord) == 24, "the custom IR file stores 24-byte records");

using IrRecordList = std::vector<IrPulseRecord>;

const uint32_t kIrUnitMicroseconds = 20;

// A run of records inside a list; count 0 when the frame does not exist.
struct IrFrame {
    const IrPulseRecord* records = nullptr;
    size_t count = 0;
    bool Exists() const { return count != 0; }
};

// Frame n runs from the record after the n-th frame end (the list's head for n = 0)
// up to and including the next frame end; records after the last frame end make an
// open last frame.
IrFrame FrameOf(const IrRecordList& list, size_t n);
// Number of records that end a frame.
size_t CompleteFrameCount(const IrRecordList& list);
// The last complete frame, or the open frame when none is complete.
IrFrame LastFrame(const IrRecordList& list);

// Durations match when they differ by less than `percentage` percent of the second
// one, or by less than `absolute` units.
struct IrTolerance {
    uint32_t percentage = 25;
    uint32_t absolute = 5;
};
bool DurationsMatch(uint32_t a, uint32_t b, const IrTolerance& tolerance);

enum IrFrameComparison {
    kIrFrameMissing = 0,
    kIrFrameLengthDiffers = 1,
    kIrFrameDiffers = 2,
    kIrFrameMatches = 3,
};
struct IrCompareOptions {
    bool ignoreLengths = false;  // compare over the shorter frame
    bool skipFrameEnds = false;  // leave out pairs where either record ends a frame
};
// Compares two frames record by record, leaving out the last record (the gap that
// ends a frame varies from press to press).
int CompareFrames(const IrFrame& a, const IrFrame& b, const IrTolerance& tolerance,
                  IrCompareOptions options = IrCompareOptions());
