/*
 * Checks the launch queue's plain functions on hand-made input: window handles are made-up numbers
 * and nothing is started. The tests follow the manager's data: device types and answers of running
 * programs become counts per target, the counts and the enable rows become queued command lines,
 * and the queue is then searched for the next start and for the sender of a report. Packing and
 * replacing the touch-LCD parameter, and the rule for which programs a close reaches, are tested
 * apart from that path.
 */
#include "agent/LaunchQueue.h"

#include <gtest/gtest.h>

#include "agent/ManagerIpcCodes.h"

namespace {

// The command lines carry the handle in decimal, so 0x1234 shows up as /hwnd:4660 below.
const HWND kManager = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));

void EnableAll(int (&enable)[kModelRowCount], int value) {
    for (int& e : enable) e = value;
}

TEST(LaunchQueue, CountsDevicesByTypeAndIgnoresUnknownTypes) {
    TargetCounts counts;
    // A type's slot is type - 101: 101 counts in slot 0 and 113 in slot 12. 100 and 114 lie just
    // outside the range.
    for (int type : {101, 101, 113, 100, 114, 0}) counts.AddDevice(type);
    EXPECT_EQ(2, counts.devices[0]);
    EXPECT_EQ(1, counts.devices[12]);
    // The sum shows that no unknown type slipped into some other slot.
    int total = 0;
    for (int n : counts.devices) total += n;
    EXPECT_EQ(3, total);
}

TEST(LaunchQueue, CountsAnswersOfRunningProgramsByRange) {
    const struct {
        LRESULT answer;
        int target;  // -1: not counted as running
        int unassigned;
    } cases[] = {{0, -1, 0}, {99, -1, 0}, {100, -1, 1}, {105, -1, 1}, {199, -1, 1},
                 {200, 0, 0}, {212, 12, 0}, {213, -1, 0}, {300, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        TargetCounts counts;
        counts.AddAnswer(c.answer);
        EXPECT_EQ(c.unassigned, counts.unassigned);
        // With target -1 no slot matches, so every running count must stay 0.
        for (int t = 0; t < kTargetCount; ++t) EXPECT_EQ(t == c.target ? 1 : 0, counts.running[t]);
    }
}

TEST(LaunchQueue, QueuesOneNumberedEntryPerMissingProgramOfEnabledTargets) {
    TargetCounts counts;
    counts.devices[1] = 2;   // two monitors of one model, none running
    counts.devices[3] = 2;   // one of two already served
    counts.running[3] = 1;
    counts.devices[4] = 1;   // model switched off
    counts.devices[11] = 1;  // business target, governed by row 10
    counts.devices[5] = 1;   // more programs than monitors: nothing to start
    counts.running[5] = 2;
    int enable[kModelRowCount];
    EnableAll(enable, 2);  // "not yet shown" still starts programs
    enable[4] = 0;

    LaunchQueue queue(3);  // leftovers of an earlier rebuild go
    // Each target adds devices minus running: 2 for target 1, 2 - 1 for target 3 and 1 for target
    // 11. The /device number counts on through the whole queue, while /target is 100 plus the
    // slot.
    ASSERT_EQ(4, RebuildLaunchQueue(queue, counts, enable, kManager, 0x10105));
    const LPCWSTR expected[] = {
        L"/device 0000 /hwnd:4660 /target:101 /touchlcdparam:65797",
        L"/device 0001 /hwnd:4660 /target:101 /touchlcdparam:65797",
        L"/device 0002 /hwnd:4660 /target:103 /touchlcdparam:65797",
        L"/device 0003 /hwnd:4660 /target:111 /touchlcdparam:65797",
    };
    ASSERT_EQ(4u, queue.size());
    for (size_t i = 0; i < queue.size(); ++i) {
        EXPECT_STREQ(expected[i], queue[i].commandLine.GetString());
        EXPECT_EQ(nullptr, queue[i].window);
        EXPECT_FALSE(queue[i].launched);
    }

    // Switching the business row off drops target 11; value 1 starts programs just as 2 does,
    // which leaves 2 + 1 entries.
    enable[kBusinessModelRow] = 0;
    enable[1] = enable[3] = 1;
    EXPECT_EQ(3, RebuildLaunchQueue(queue, counts, enable, kManager, 0));
}

TEST(LaunchQueue, PacksTheTouchLcdParameter) {
    // The mode fills the low byte, the second argument starts at bit 8 and the first at bit 16:
    // 0x10000 + 0x100 + 8 = 0x10108.
    EXPECT_EQ(0x00000004u, PackTouchLcdParam(0, 0, 4));
    EXPECT_EQ(0x00010108u, PackTouchLcdParam(1, 1, 8));
    // Out-of-range values are packed as they are; the mode keeps its low byte only.
    EXPECT_EQ(0x0001010Cu, PackTouchLcdParam(1, 0x301, 12));
    EXPECT_EQ(0x000101FFu, PackTouchLcdParam(1, 1, 0xFF));
}

TEST(LaunchQueue, ReplacesTheTouchLcdParameterOfAQueuedCommandLine) {
    EXPECT_STREQ(L"/device 0000 /hwnd:1 /target:101 /touchlcdparam:65540",
                 ReplaceTouchLcdParam(L"/device 0000 /hwnd:1 /target:101 /touchlcdparam:4", 65540).GetString());
    // At the start, or missing: unchanged.
    EXPECT_STREQ(L"/touchlcdparam:4", ReplaceTouchLcdParam(L"/touchlcdparam:4", 7).GetString());
    EXPECT_STREQ(L"/device 0000", ReplaceTouchLcdParam(L"/device 0000", 7).GetString());
}

TEST(LaunchQueue, FindsEntriesToLaunchAndToReport) {
    LaunchQueue queue(3);
    const HWND a = reinterpret_cast<HWND>(static_cast<INT_PTR>(10));
    queue[0].window = a;
    queue[0].launched = TRUE;
    queue[1].window = a;  // the same window started again after its first report
    // Entry 1 is passed over because it has a window, though it is not launched yet.
    EXPECT_EQ(&queue[2], NextEntryToLaunch(queue));
    // Entry 0 holds the same window but has already reported, so the report belongs to entry 1.
    EXPECT_EQ(&queue[1], FindStartedEntry(queue, a));
    EXPECT_EQ(nullptr, FindStartedEntry(queue, reinterpret_cast<HWND>(static_cast<INT_PTR>(11))));
    // The launched flag alone, without a window, also keeps an entry from being started.
    queue[2].launched = TRUE;
    EXPECT_EQ(nullptr, NextEntryToLaunch(queue));
}

TEST(LaunchQueue, ClosesProgramsOfTheAskedTarget) {
    // Both answer ranges name a target: 103 and 203 each match target 3. Target 10 stands for the
    // business group, so 111 and 212 match it too, but 209 does not. Answers below 100 close
    // nothing, even for -1.
    const struct {
        LRESULT answer;
        int target;
        bool close;
    } cases[] = {{0, -1, false}, {99, -1, false}, {100, -1, true}, {212, -1, true},
                 {203, 3, true}, {103, 3, true}, {204, 3, false}, {200, 3, false},
                 {210, 10, true}, {212, 10, true}, {111, 10, true}, {209, 10, false}, {110 + 100, 10, true},
                 {0, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " for " << c.target);
        EXPECT_EQ(c.close, ShouldCloseTapdeck(c.answer, c.target));
    }
}

}  // namespace
