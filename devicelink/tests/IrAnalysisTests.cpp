// The analysis of captured IR without a device: run lengths into records, the frame
// classifier, frames and their comparison.
#include <gtest/gtest.h>

#include "CustomIrManager.h"
#include "IrPulseClassifier.h"
#include "IrTestRecords.h"

namespace {

using namespace irtest;

// Takes the level before the frame end, while the record itself stores them the other way round.
// Rec(40, 1, 0, 1) is a space of 40 made from one byte that ends a frame.
IrPulseRecord Rec(uint32_t duration, uint32_t bytes, uint32_t level, uint32_t end = 0, uint32_t continues = 0) {
    return IrPulseRecord{duration, bytes, end, level, 0, continues};
}

// 61 run lengths: the given ones, then zeros (or `fill`).
Bytes RunLengths(std::initializer_list<BYTE> head, BYTE fill = 0) {
    Bytes runs(CCustomIrManager::kRunLengths, fill);
    std::copy(head.begin(), head.end(), runs.begin());
    return runs;
}

// 61 run lengths that end with the given ones.
Bytes RunLengthsEndingWith(std::initializer_list<BYTE> tail, BYTE fill) {
    Bytes runs(CCustomIrManager::kRunLengths, fill);
    // The size is cast to a signed type because it is subtracted from an iterator. With 61 run
    // lengths, {255, 255} lands at indexes 59 and 60, behind 59 fill bytes.
    std::copy(tail.begin(), tail.end(), runs.end() - static_cast<std::ptrdiff_t>(tail.size()));
    return runs;
}

TEST(IrRunLengths, BytesBecomeMarksAndSpaces) {
    const struct {
        const char* name;
        // Decides what a zero byte does: learning passes over it, while runtime ends the frame
        // there.
        int mode;
        // Fed in order to one manager, so a run cut off by the end of one report can go on in the
        // next.
        std::vector<Bytes> reports;
        IrRecordList expected;
    } cases[] = {
        {"single bytes alternate from a mark", CCustomIrManager::kLearning, {RunLengths({30, 40, 50})},
         {Rec(30, 1, 1), Rec(40, 1, 0), Rec(50, 1, 1)}},
        {"a long run takes the 255s and the byte after them", CCustomIrManager::kLearning,
         {RunLengths({255, 255, 10, 7})}, {Rec(520, 3, 1), Rec(7, 1, 0)}},
        {"learning skips a zero", CCustomIrManager::kLearning, {RunLengths({30, 0, 40})},
         {Rec(30, 1, 1), Rec(40, 1, 0)}},
        {"in runtime a zero after a space ends the frame there", CCustomIrManager::kRuntime,
         {RunLengths({30, 40, 0, 50})}, {Rec(30, 1, 1), Rec(40, 1, 0, 1)}},
        {"in runtime a zero after a mark closes the frame with a short space", CCustomIrManager::kRuntime,
         {RunLengths({30, 40, 50, 0, 60})}, {Rec(30, 1, 1), Rec(40, 1, 0), Rec(50, 1, 1), Rec(10, 1, 1, 1)}},
        {"a zero on an empty capture adds nothing", CCustomIrManager::kRuntime, {RunLengths({0, 30})}, {}},
        {"a long run at the end of a report continues in the next one", CCustomIrManager::kLearning,
         {RunLengthsEndingWith({255, 255}, 5), RunLengths({10, 20})},
         [] {
             IrRecordList list;
             for (int i = 0; i < 59; ++i) list.push_back(Rec(5, 1, i % 2 == 0 ? 1 : 0));
             // The 59 fives end on a mark, so the cut run is a space: 255 + 255 from the first
             // report and 10 from the second make 520 out of 3 bytes. The 20 after it is a mark
             // again.
             list.push_back(Rec(520, 3, 0));
             list.push_back(Rec(20, 1, 1));
             return list;
         }()},
        {"a continued run goes on with further 255s", CCustomIrManager::kLearning,
         {RunLengthsEndingWith({255}, 5), RunLengths({255, 3})},
         [] {
             IrRecordList list;
             for (int i = 0; i < 60; ++i) list.push_back(Rec(5, 1, i % 2 == 0 ? 1 : 0));
             // After 60 fives the cut run is a mark: 255 + 255 + 3 = 513. A 255 at the start of
             // the second report does not complete the run, since only a smaller byte does.
             list.push_back(Rec(513, 3, 1));
             return list;
         }()},
        {"a burst that ends where a long run was cut off completes the run", CCustomIrManager::kLearning,
         {RunLengthsEndingWith({255}, 5), RunLengths({0, 30})},
         [] {
             IrRecordList list;
             for (int i = 0; i < 60; ++i) list.push_back(Rec(5, 1, i % 2 == 0 ? 1 : 0));
             // The leading zero adds nothing to the run, which stays at 255 from one byte, but it
             // does close it: the 30 becomes a space of its own.
             list.push_back(Rec(255, 1, 1));
             list.push_back(Rec(30, 1, 0));
             return list;
         }()},
    };
    for (const auto& c : cases) {
        CCustomIrManager manager;
        if (c.mode == CCustomIrManager::kLearning) manager.SetLearnMode();
        // The classifier is not called here, so the frame ends in the expected lists come from the
        // zero bytes alone.
        for (const Bytes& report : c.reports) manager.AddRunLengths(report.data());
        EXPECT_EQ(c.expected, manager.CopyCapture()) << c.name;
    }
}

TEST(IrRunLengths, ARunThatContinuesIsClassifiedOnceComplete) {
    CCustomIrManager manager;
    manager.SetLearnMode();
    manager.StartCapture(1);
    // Marks and spaces of 1 ms, then a gap cut by the end of the report.
    const Bytes first = RunLengthsEndingWith({255, 255, 255, 255}, 50);
    manager.AddRunLengths(first.data());
    // The gap is already 4 * 255 = 1020 long, over twenty times the spaces of 50, yet it is not
    // judged while the next report may still extend it.
    EXPECT_EQ(0, manager.ClassifyNewRecords());
    EXPECT_EQ(1u, manager.CopyCapture().back().continues);

    const Bytes second = RunLengths({10, 50});
    manager.AddRunLengths(second.data());
    EXPECT_EQ(1, manager.ClassifyNewRecords());
    const IrRecordList capture = manager.CopyCapture();
    // 57 runs of 50, the gap and one more mark. The 10 joined the gap instead of becoming a
    // record, and learning mode skipped the zeros that pad the second report.
    ASSERT_EQ(59u, capture.size());
    EXPECT_EQ(Rec(1030, 5, 0, 1), capture[57]);
    EXPECT_EQ(0u, capture[58].frameEnd);
}

TEST(IrPulseClassifier, FindsFrameEndsAndRepeatGaps) {
    using C = IrPulseClassifier;
    struct Sample {
        uint32_t us;
        uint32_t level;
    };
    // Starts with a mark, so an odd count leaves a space as the natural next sample. After an even
    // count the added space follows another space, which works because each sample brings its own
    // level.
    auto alternating = [](int count, uint32_t us) {
        std::vector<Sample> samples;
        for (int i = 0; i < count; ++i) samples.push_back({us, i % 2 == 0 ? 1u : 0u});
        return samples;
    };
    auto then = [](std::vector<Sample> samples, Sample last) {
        samples.push_back(last);
        return samples;
    };
    const struct {
        const char* name;
        // The length of the last gap. Against 20000 the repeat limit is 15000; a gap of 14999
        // misses it, but is still above ten averages of 1000 and so ends the frame in the ordinary
        // way.
        uint32_t reference;  // 0: none
        // The limit tightens as samples add up: ten averages at first, five after more than ten
        // samples, four after more than fifty. In the 150000 row, counting that first space would
        // raise the average to 75500, and 10001 would then pass as a pulse.
        std::vector<Sample> samples;
        int last;  // the result of the last sample; all before it are ordinary pulses
    } cases[] = {
        {"ten average spaces are still a space", 0, then(alternating(3, 1000), {10000, 0}), C::kPulse},
        {"more than ten average spaces end the frame", 0, then(alternating(3, 1000), {10001, 0}), C::kFrameEnd},
        {"a first space above 100 ms is not taken as the average", 0, {{150000, 0}, {1000, 0}, {10001, 0}},
         C::kFrameEnd},
        {"after ten samples five averages end the frame", 0, then(alternating(11, 1000), {5001, 0}), C::kFrameEnd},
        {"up to ten samples five averages do not", 0, then(alternating(10, 1000), {5001, 0}), C::kPulse},
        {"after fifty samples four averages end the frame", 0, then(alternating(51, 1000), {4001, 0}), C::kFrameEnd},
        {"a mark never ends a frame", 0, then(alternating(3, 1000), {90000, 1}), C::kPulse},
        {"a zero duration", 0, {{0, 0}}, C::kZeroDuration},
        {"more than a thousand samples", 0, then(alternating(1001, 1000), {1000, 0}), C::kTooManySamples},
        {"three quarters of the last gap after three samples is a repeat gap", 20000,
         then(alternating(3, 1000), {15000, 0}), C::kRepeatGap},
        {"less than that is judged as a space", 20000, then(alternating(3, 1000), {14999, 0}), C::kFrameEnd},
        {"the repeat gap is looked for only at the fourth sample", 20000, then(alternating(5, 1000), {9000, 0}),
         C::kPulse},
    };
    for (const auto& c : cases) {
        IrPulseClassifier classifier;
        // Reset comes before the first Feed, and the form without a reference leaves no earlier
        // gap to compare with.
        if (c.reference) classifier.Reset(c.reference, 25);
        else classifier.Reset(25);
        for (size_t i = 0; i < c.samples.size(); ++i) {
            const int result = classifier.Feed(c.samples[i].us, c.samples[i].level);
            if (i + 1 < c.samples.size()) {
                // Stops the whole test, because after an unexpected result midway the last
                // sample's result would say nothing.
                ASSERT_EQ(C::kPulse, result) << c.name << ", sample " << i;
            } else {
                EXPECT_EQ(c.last, result) << c.name;
            }
        }
    }
}

TEST(IrPulseClassifier, ACaptureOfFramesIsCutAtItsGaps) {
    CCustomIrManager manager;
    manager.SetLearnMode();
    manager.StartCapture(1);
    // A main frame, then repeat frames whose gap comes right after mark, space, mark.
    const Bytes runs = Runs(Join({kMainFrame, kRepeatFrame, kRepeatFrame}));
    // The zeros behind the 14 run lengths are skipped in learning mode and add no records.
    Bytes report(CCustomIrManager::kRunLengths, 0);
    std::copy(runs.begin(), runs.end(), report.begin());
    manager.AddRunLengths(report.data());
    EXPECT_EQ(3, manager.ClassifyNewRecords());
    const IrRecordList capture = manager.CopyCapture();
    ASSERT_EQ(14u, capture.size());
    std::vector<size_t> ends, repeats;
    for (size_t i = 0; i < capture.size(); ++i) {
        if (capture[i].frameEnd) ends.push_back(i);
        if (capture[i].repeatGap) repeats.push_back(i);
    }
    EXPECT_EQ((std::vector<size_t>{5, 9, 13}), ends);
    // A repeat gap is a frame end as well, so 9 and 13 stand in both lists. Index 5 does not: the
    // main frame's gap is the sixth sample and has no earlier gap to be measured against.
    EXPECT_EQ((std::vector<size_t>{9, 13}), repeats);
}

TEST(IrFrames, FramesRunUpToTheirEnds) {
    IrRecordList list = StoredFrame(kMainFrame);
    const IrRecordList second = StoredFrame(kRepeatFrame);
    list.insert(list.end(), second.begin(), second.end());
    // FrameOf still finds this record as frame 2, but CompleteFrameCount leaves it out and
    // LastFrame goes back to the frame at index 6.
    list.push_back(IrPulseRecord{50, 1, 0, 1, 0, 0});  // an open frame
    const struct {
        size_t n;
        size_t first;
        size_t count;
    } cases[] = {{0, 0, 6}, {1, 6, 4}, {2, 10, 1}, {3, 0, 0}};
    for (const auto& c : cases) {
        // The frame points into the list and copies nothing, so the list must not grow while a
        // frame is in use. A number past the last frame gives a count of 0.
        const IrFrame frame = FrameOf(list, c.n);
        EXPECT_EQ(c.count, frame.count) << "frame " << c.n;
        if (c.count) {
            EXPECT_EQ(list.data() + c.first, frame.records) << "frame " << c.n;
        }
    }
    EXPECT_EQ(2u, CompleteFrameCount(list));
    EXPECT_EQ(list.data() + 6, LastFrame(list).records);
    EXPECT_FALSE(FrameOf(IrRecordList(), 0).Exists());
}

TEST(IrFrames, ComparisonWithinTolerance) {
    const IrTolerance tolerance;
    // Around 100 the difference must stay below a quarter: 24 matches and 25 does not, in either
    // direction. A quarter of 0 would allow nothing, yet 4 matches and 5 does not, so a small
    // fixed difference is accepted too.
    const struct {
        uint32_t a, b;
        bool match;
    } durations[] = {{100, 100, true}, {124, 100, true}, {125, 100, false}, {76, 100, true},
                     {75, 100, false}, {4, 0, true},     {5, 0, false},     {1004, 1000, true}};
    for (const auto& d : durations) EXPECT_EQ(d.match, DurationsMatch(d.a, d.b, tolerance)) << d.a << " vs " << d.b;

    const IrRecordList main = StoredFrame(kMainFrame);
    const IrRecordList otherGap = StoredFrame({50, 50, 100, 50, 50, 3000});
    const IrRecordList otherMark = StoredFrame({50, 50, 70, 50, 50, 1000});
    const IrRecordList repeat = StoredFrame(kRepeatFrame);
    const IrRecordList withEndInside = [] {
        IrRecordList list = StoredFrame({50, 50, 100, 9000, 50, 1000});
        // Marks a record in the middle as a frame end. Its 9000 is passed over only when the
        // options skip frame ends; otherwise the frames differ.
        list[3].frameEnd = 1;
        return list;
    }();
    // The frame borrows the list's storage, so it may only be given lists that outlive the cases,
    // never a temporary.
    auto whole = [](const IrRecordList& list) { return IrFrame{list.data(), list.size()}; };
    const struct {
        const char* name;
        IrFrame a, b;
        // The first flag compares over the shorter length instead of stopping at unequal lengths;
        // the second skips records that end a frame.
        IrCompareOptions options;
        int expected;
    } cases[] = {
        {"same frame", whole(main), whole(main), {}, kIrFrameMatches},
        {"the gap is not compared", whole(main), whole(otherGap), {}, kIrFrameMatches},
        {"a record outside the tolerance", whole(main), whole(otherMark), {}, kIrFrameDiffers},
        {"other length", whole(main), whole(repeat), {}, kIrFrameLengthDiffers},
        {"other length, compared over the shorter", whole(main), whole(repeat), {true, false}, kIrFrameDiffers},
        {"a missing frame", whole(main), IrFrame(), {}, kIrFrameMissing},
        {"frame ends are compared unless skipped", whole(main), whole(withEndInside), {}, kIrFrameDiffers},
        {"skipping the frame ends", whole(main), whole(withEndInside), {false, true}, kIrFrameMatches},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, CompareFrames(c.a, c.b, tolerance, c.options)) << c.name;
}

}  // namespace
