#include "mmtimer/MmTimerObj.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace {

// Polls a condition until it holds or a generous deadline passes.
bool WaitFor(const std::function<bool()>& condition, DWORD deadlineMs = 5000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > deadlineMs) return false;
        Sleep(5);
    }
    return true;
}

// Counts ticks per id; the counts live outside the object so they outlast it.
struct TickLog {
    std::mutex mutex;
    std::map<int, int> ticks;
    int Count(int id) {
        std::lock_guard<std::mutex> guard(mutex);
        return ticks[id];
    }
};

class CountingTimer : public CMmTimerObj {
public:
    explicit CountingTimer(TickLog& log) : m_log(log) {}
    ~CountingTimer() override { KillAllMmTimers(); }
    std::function<void(CountingTimer&, int)> onTick;

protected:
    void OnMmTimer(int id) override {
        {
            std::lock_guard<std::mutex> guard(m_log.mutex);
            ++m_log.ticks[id];
        }
        if (onTick) onTick(*this, id);
    }

private:
    TickLog& m_log;
};

TEST(MmTimerObj, TicksArriveWithTheirIdAtTheGivenPeriod) {
    TickLog log;
    CountingTimer timer(log);
    const DWORD start = timeGetTime();
    EXPECT_EQ(100, timer.SetMmTimer(100, 50));
    ASSERT_TRUE(WaitFor([&] { return log.Count(100) >= 4; }));
    // Four ticks of a 50 ms timer are due 200 ms after it was set; a late timer
    // thread may deliver them in a burst, but never before three periods passed.
    EXPECT_GE(timeGetTime() - start, 150u);
    EXPECT_GE(timer.GetResolution(), 1u);
}

// The controls' animations run at the default period.
TEST(MmTimerObj, WithoutAPeriodTicksEvery30Ms) {
    TickLog log;
    CountingTimer timer(log);
    const DWORD start = timeGetTime();
    timer.SetMmTimer(9);
    ASSERT_TRUE(WaitFor([&] { return log.Count(9) >= 4; }));
    EXPECT_GE(timeGetTime() - start, 90u);  // at least three 30 ms periods
}

TEST(MmTimerObj, SettingARunningIdRestartsItWithOneRecord) {
    TickLog log;
    CountingTimer timer(log);
    timer.SetMmTimer(5, 10);
    timer.SetMmTimer(5, 10);
    EXPECT_EQ(1, timer.GetTimerCount());
    ASSERT_TRUE(WaitFor([&] { return log.Count(5) >= 2; }));
    EXPECT_TRUE(timer.KillMmTimer(5));
    EXPECT_EQ(0, timer.GetTimerCount());
}

TEST(MmTimerObj, KillStopsTicksAtOnce) {
    TickLog log;
    CountingTimer timer(log);
    EXPECT_FALSE(timer.KillMmTimer(7));  // never set
    timer.SetMmTimer(5, 5);
    timer.SetMmTimer(6, 5);  // a witness on the same timers
    ASSERT_TRUE(WaitFor([&] { return log.Count(5) >= 1; }));
    EXPECT_TRUE(timer.KillMmTimer(5));
    const int after = log.Count(5), witnessed = log.Count(6);
    // Once the witness has ticked five more times, a tick of the killed timer would
    // have come too, however late the timer thread runs.
    ASSERT_TRUE(WaitFor([&] { return log.Count(6) >= witnessed + 5; }));
    EXPECT_EQ(after, log.Count(5));
    EXPECT_FALSE(timer.KillMmTimer(5));
}

TEST(MmTimerObj, IdZeroRunsButIsNeverDelivered) {
    TickLog log;
    CountingTimer timer(log);
    timer.SetMmTimer(0, 5);
    timer.SetMmTimer(1, 5);
    ASSERT_TRUE(WaitFor([&] { return log.Count(1) >= 5; }));
    EXPECT_EQ(0, log.Count(0));
    EXPECT_EQ(2, timer.GetTimerCount());
    EXPECT_TRUE(timer.KillMmTimer(0));
}

TEST(MmTimerObj, TickMayKillAndSetTimersOfItsOwnObject) {
    TickLog log;
    CountingTimer timer(log);
    std::atomic<int> killResult{-1};
    timer.onTick = [&](CountingTimer& self, int id) {
        if (id == 1 && killResult < 0) {
            killResult = self.KillMmTimer(1);
            self.SetMmTimer(2, 5);
        }
    };
    timer.SetMmTimer(1, 5);
    ASSERT_TRUE(WaitFor([&] { return log.Count(2) >= 2; }));
    EXPECT_EQ(TRUE, killResult.load());
    EXPECT_EQ(1, log.Count(1));
}

TEST(MmTimerObj, DestructionStopsEveryTimer) {
    TickLog log, witnessLog;
    CountingTimer witness(witnessLog);  // another object's timer on the same timer thread
    witness.SetMmTimer(1, 5);
    {
        CountingTimer timer(log);
        for (int id = 1; id <= 3; ++id) timer.SetMmTimer(id, 5);
        ASSERT_TRUE(WaitFor([&] { return log.Count(1) && log.Count(2) && log.Count(3); }));
    }
    const int total = log.Count(1) + log.Count(2) + log.Count(3), witnessed = witnessLog.Count(1);
    // Once the witness has ticked five more times, a tick of the destroyed object's
    // timers would have come too, however late the timer thread runs.
    ASSERT_TRUE(WaitFor([&] { return witnessLog.Count(1) >= witnessed + 5; }));
    EXPECT_EQ(total, log.Count(1) + log.Count(2) + log.Count(3));
}

// The owner's kill waits for a tick in progress instead of pulling the record
// from under it, and no tick starts afterwards.
TEST(MmTimerObj, KillWaitsForATickInProgress) {
    TickLog log;
    CountingTimer timer(log);
    std::atomic<bool> inTick{false}, tickDone{false};
    timer.onTick = [&](CountingTimer&, int) {
        if (tickDone) return;
        inTick = true;
        Sleep(100);
        tickDone = true;
    };
    timer.SetMmTimer(3, 5);
    ASSERT_TRUE(WaitFor([&] { return inTick.load(); }));
    EXPECT_TRUE(timer.KillMmTimer(3));
    EXPECT_TRUE(tickDone.load());
}

}  // namespace
