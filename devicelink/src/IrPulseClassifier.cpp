/*
 * Sorts durations one by one, using a running average of the spaces and the gap that ended the
 * last frame. Samples must be fed in order, since their count sets both the limit for a space and
 * the moment when a repeat gap can be seen.
 */
#include "IrPulseClassifier.h"

void IrPulseClassifier::Reset(uint32_t percentage) {
    m_count = 0;
    m_average = 0;
    m_hasReference = false;
    m_reference = 0;
    m_savedCount = 0;
    m_lastResult = 0;
    m_percentage = percentage;
}

void IrPulseClassifier::Reset(uint32_t referenceGapUs, uint32_t percentage) {
    Reset(percentage);
    m_hasReference = true;
    m_reference = referenceGapUs;
}

int IrPulseClassifier::Feed(uint32_t durationUs, uint32_t level) {
    m_lastResult = Classify(durationUs, level);
    return m_lastResult;
}

// The longer a frame runs, the less a space may exceed the average before it counts
// as the frame's end.
bool IrPulseClassifier::IsOrdinarySpace(uint32_t d) const {
    // With an average of 600 a space ends the frame above 6000, above 3000 once more than 10
    // samples are counted, and above 2400 beyond 50.
    const uint64_t a = m_average;
    if (d > 10 * a) return false;
    if (m_count > 10 && d > 5 * a) return false;
    if (m_count > 50 && d > 4 * a) return false;
    return true;
}

int IrPulseClassifier::Classify(uint32_t d, uint32_t level) {
    if (d == 0) return kZeroDuration;
    if (m_count > kMaxSamples) return kTooManySamples;
    // For a reference of 40000 and 25 percent, 30000 or more is a repeat gap. The count and the
    // average stay as they were.
    if (m_hasReference && m_count == 3 &&
        d >= m_reference - static_cast<uint32_t>(static_cast<uint64_t>(m_reference) * m_percentage / 100))
        return kRepeatGap;
    if (level == 1) {
        ++m_count;
        return kPulse;
    }
    if (m_average == 0) {
        // Such a space is not made the average, which would raise the limits for the spaces after
        // it.
        if (d > kLongestFirstSpaceUs) return kPulse;
        m_average = d;
        ++m_count;
        return kPulse;
    }
    if (IsOrdinarySpace(d)) {
        // m_count includes the marks, so a new space weighs less than in a plain mean: 600 after 4
        // samples and a space of 1100 give 700.
        m_average = static_cast<uint32_t>((static_cast<uint64_t>(m_average) * m_count + d) / (m_count + 1));
        ++m_count;
        return kPulse;
    }
    m_savedCount = m_count;
    m_hasReference = true;
    m_reference = d;
    m_count = 0;
    return kFrameEnd;
}
