/*
 * Drives the timer set with made-up clock values, so deadlines, restarts, late ticks and clock
 * wrap are tested without waiting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "flash/FwTimerSet.h"

namespace {

// The ids that fire when a caller ticks every millisecond from `from` to `to`.
std::vector<std::pair<DWORD, int>> Fired(CFwTimerSet& timers, DWORD from, DWORD to) {
    std::vector<std::pair<DWORD, int>> fired;
    // TakeDue hands out one id per call and 0 when nothing is due, so it is called until it
    // returns 0; two timers can share a millisecond, as at 30 below.
    for (DWORD now = from; now != to + 1; ++now)
        while (const int id = timers.TakeDue(now)) fired.push_back({now, id});
    return fired;
}

TEST(FwTimerSet, PeriodicTimersFireInDeadlineOrder) {
    CFwTimerSet timers;
    timers.Start(111, 30, 0);
    timers.Start(101, 10, 0);
    const std::vector<std::pair<DWORD, int>> expected = {{10, 101}, {20, 101}, {30, 101}, {30, 111}, {40, 101}};
    EXPECT_EQ(expected, Fired(timers, 1, 40));
}

TEST(FwTimerSet, RestartMovesTheDeadlineAndStopEndsTheTimer) {
    CFwTimerSet timers;
    timers.Start(110, 100, 0);
    timers.Start(110, 100, 60);  // restarted before it fired
    EXPECT_EQ(0, timers.TakeDue(100));
    EXPECT_EQ(110, timers.TakeDue(160));
    EXPECT_TRUE(timers.Stop(110));
    EXPECT_FALSE(timers.Stop(110));
    EXPECT_FALSE(timers.Any());
    EXPECT_EQ(0, timers.TakeDue(1000));
}

TEST(FwTimerSet, ALateTickFiresOnceAndDoesNotCatchUp) {
    CFwTimerSet timers;
    timers.Start(101, 5, 0);
    // The next deadline counts from the tick that took the timer, 300 + 5 = 305, not from the
    // missed one at 5.
    EXPECT_EQ(101, timers.TakeDue(300));  // the tick was held up for 300 ms
    EXPECT_EQ(0, timers.TakeDue(300));
    EXPECT_EQ(0, timers.TakeDue(304));
    EXPECT_EQ(101, timers.TakeDue(305));
}

TEST(FwTimerSet, DeadlinesSurviveTheClockWrapping) {
    CFwTimerSet timers;
    // The deadline wraps to 0x54, so a plain now >= deadline would already fire at 0xFFFFFFFF.
    timers.Start(112, 100, 0xFFFFFFF0u);
    EXPECT_EQ(0, timers.TakeDue(0xFFFFFFFFu));
    EXPECT_EQ(0, timers.TakeDue(0x50u));
    EXPECT_EQ(112, timers.TakeDue(0x54u));
}

}  // namespace
