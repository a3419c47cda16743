// IrPulseClassifier: finds where IR frames end in a stream of marks and spaces. A
// space far longer than the average space so far ends a frame; once a frame gap is
// known, a long space right after the first mark, space and mark is a repeat gap.
#pragma once

#include <cstdint>

class IrPulseClassifier {
public:
    enum Result {
        kZeroDuration = 1,
        kTooManySamples = 2,
        kPulse = 3,      // an ordinary mark or space
        kFrameEnd = 4,   // a space that ends a frame
        kRepeatGap = 5,  // a space close to the previous frame gap, after three samples
    };

    // Starts over without a reference gap.
    void Reset(uint32_t percentage);
    // Starts over with the gap (microseconds) that ended the previous frame.
    void Reset(uint32_t referenceGapUs, uint32_t percentage);

    // One mark (level 1) or space (level 0) of the given microseconds.
    int Feed(uint32_t durationUs, uint32_t level);

    int LastResult() const { return m_lastResult; }
    uint32_t SavedCount() const { return m_savedCount; }

private:
    static const uint32_t kMaxSamples = 1000;
    static const uint32_t kLongestFirstSpaceUs = 100000;

    int Classify(uint32_t durationUs, uint32_t level);
    bool IsOrdinarySpace(uint32_t durationUs) const;

    uint32_t m_count = 0;    // marks and spaces counted
    uint32_t m_average = 0;  // average space; 0 while there is none
    bool m_hasReference = false;
    uint32_t m_reference = 0;
    uint32_t m_savedCount = 0;
    int m_lastResult = 0;
    uint32_t m_percentage = 25;
};
