#include "agent/LaunchAgent.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>
#include <mutex>

namespace {

// The touch interface's device list as the fake entries give it.
std::vector<int> g_deviceTypes;

int FakeGetNumDevice(int* count) {
    *count = static_cast<int>(g_deviceTypes.size());
    return PMR_OK;
}
int FakeGetDeviceInfo(int index, PMR_TOUCH_DEVICE_INFO* info) {
    if (index < 0 || index >= static_cast<int>(g_deviceTypes.size())) return PMR_FAILED;
    info->deviceType = g_deviceTypes[index];
    return PMR_OK;
}

HWND FakeWindow(INT_PTR n) { return reinterpret_cast<HWND>(n); }

// A touch interface whose library is missing, with the two entries the agent reads.
class CFakeTouchApi : public CTouchApiLoader {
public:
    CFakeTouchApi() : CTouchApiLoader(L"palmora_no_such_library.dll") {
        m_pfnGetNumDevice = FakeGetNumDevice;
        m_pfnGetDeviceInfo = FakeGetDeviceInfo;
    }
};

// A manager without windows: the running programs and their answers are a table,
// a launch gives the next made-up window (or none when told so).
class FakeHost : public ILaunchAgentHost {
public:
    FakeHost() {
        for (int& e : enable) e = 2;
    }
    const CTouchApiLoader* GetTouchApi() override { return hasTouch ? &touch : nullptr; }
    HWND GetManagerWindow() override { return FakeWindow(77); }
    void GetEnableValues(int (&out)[kModelRowCount]) override {
        for (int i = 0; i < kModelRowCount; ++i) out[i] = enable[i];
    }
    DWORD GetTouchLcdParam() override { return param; }
    void SetRetryTimer(UINT_PTR id, UINT periodMs) override {
        std::lock_guard<std::mutex> lock(mutex);
        timers[id] = periodMs;
    }
    std::vector<HWND> CollectTapdecks() override {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<HWND> windows;
        for (const auto& running : answers) windows.push_back(running.first);
        return windows;
    }
    LRESULT AskTapdeck(HWND window) override {
        std::lock_guard<std::mutex> lock(mutex);
        return answers[window];
    }
    HWND LaunchTapdeck(const CString& commandLine) override {
        HWND window;
        {
            std::lock_guard<std::mutex> lock(mutex);
            launched.push_back(commandLine);
            window = launchFails ? nullptr : FakeWindow(1000 + static_cast<INT_PTR>(launched.size()));
        }
        if (duringLaunch) duringLaunch(window);
        return window;
    }
    void PromoteModels() override { ++promotions; }
    void ReportLaunchGivenUp() override { ++givenUp; }

    bool TimerRunning(UINT_PTR id) { return TimerPeriod(id) != 0; }
    UINT TimerPeriod(UINT_PTR id) {
        std::lock_guard<std::mutex> lock(mutex);
        return timers.count(id) ? timers[id] : 0;
    }
    size_t LaunchCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return launched.size();
    }

    std::mutex mutex;
    CFakeTouchApi touch;
    bool hasTouch = true;
    int enable[kModelRowCount];
    DWORD param = 4;
    std::map<UINT_PTR, UINT> timers;
    std::map<HWND, LRESULT> answers;
    std::vector<CString> launched;
    bool launchFails = false;
    // Runs while a start is in flight (the window it is about to return).
    std::function<void(HWND)> duringLaunch;
    int promotions = 0;
    int givenUp = 0;
};

class LaunchAgentTest : public testing::Test {
protected:
    void SetUp() override { g_deviceTypes.clear(); }
    FakeHost host;
    CLaunchAgent agent{host};
};

TEST_F(LaunchAgentTest, TwoMonitorsOfOneModelStartOneProgramAfterTheOther) {
    g_deviceTypes = {102, 102};
    agent.RefreshStep();
    LaunchQueue queue = agent.GetQueue();
    ASSERT_EQ(2u, queue.size());
    EXPECT_STREQ(L"/device 0000 /hwnd:77 /target:101 /touchlcdparam:4", queue[0].commandLine.GetString());
    EXPECT_STREQ(L"/device 0001 /hwnd:77 /target:101 /touchlcdparam:4", queue[1].commandLine.GetString());

    agent.LaunchNextStep();
    ASSERT_EQ(1u, host.launched.size());
    // No report yet: the second waits.
    EXPECT_EQ(nullptr, agent.GetQueue()[1].window);

    agent.OnTapdeckReport(FakeWindow(1001), TRUE);
    EXPECT_TRUE(agent.GetQueue()[0].launched);
    agent.LaunchNextStep();
    ASSERT_EQ(2u, host.launched.size());
    EXPECT_EQ(queue[1].commandLine, host.launched[1]);
    EXPECT_EQ(0, host.promotions);

    // Nothing left to start: the step looks for models to promote instead.
    agent.OnTapdeckReport(FakeWindow(1002), TRUE);
    agent.LaunchNextStep();
    EXPECT_EQ(2u, host.launched.size());
    EXPECT_EQ(1, host.promotions);
}

TEST_F(LaunchAgentTest, AFailedStartIsRetriedWithTheSameCommandLine) {
    g_deviceTypes = {105};
    agent.RefreshStep();
    agent.LaunchNextStep();
    agent.OnTapdeckReport(nullptr, FALSE);            // no sender: ignored
    agent.OnTapdeckReport(FakeWindow(5555), FALSE);  // not ours: ignored
    EXPECT_FALSE(host.TimerRunning(TIMER_RETRY_LAUNCH_NEXT_ITEM));

    agent.OnTapdeckReport(FakeWindow(1001), FALSE);
    EXPECT_EQ(700u, host.TimerPeriod(TIMER_RETRY_LAUNCH_NEXT_ITEM));
    EXPECT_EQ(nullptr, agent.GetQueue()[0].window);
    agent.LaunchNextStep();
    ASSERT_EQ(2u, host.launched.size());
    EXPECT_EQ(host.launched[0], host.launched[1]);
}

TEST_F(LaunchAgentTest, AProgramThatFindsNoMonitorIsRetriedLessOftenThenGivenUpUntilTheMonitorsChange) {
    g_deviceTypes = {105, 106};
    agent.RefreshStep();
    const UINT delays[] = {700, 1400, 2800, 5600};
    for (UINT delay : delays) {
        SCOPED_TRACE(delay);
        agent.LaunchNextStep();
        agent.OnTapdeckReport(FakeWindow(1000 + static_cast<INT_PTR>(host.launched.size())), FALSE);
        EXPECT_EQ(delay, host.TimerPeriod(TIMER_RETRY_LAUNCH_NEXT_ITEM));
        host.timers.clear();
    }
    agent.LaunchNextStep();
    agent.OnTapdeckReport(FakeWindow(1000 + static_cast<INT_PTR>(host.launched.size())), FALSE);
    EXPECT_FALSE(host.TimerRunning(TIMER_RETRY_LAUNCH_NEXT_ITEM));
    EXPECT_EQ(1, host.givenUp);
    EXPECT_EQ(5u, host.launched.size());

    // The other monitor still gets its program; the given-up one is not started again.
    agent.LaunchNextStep();
    ASSERT_EQ(6u, host.launched.size());
    EXPECT_STREQ(L"/device 0001 /hwnd:77 /target:105 /touchlcdparam:4", host.launched[5].GetString());
    agent.OnTapdeckReport(FakeWindow(1006), TRUE);
    agent.LaunchNextStep();
    EXPECT_EQ(6u, host.launched.size());

    // A change of the monitors rebuilds the queue: it is tried again.
    host.answers[FakeWindow(1006)] = 205;
    agent.RefreshStep();
    agent.LaunchNextStep();
    ASSERT_EQ(7u, host.launched.size());
    EXPECT_EQ(host.launched[0], host.launched[6]);
}

TEST_F(LaunchAgentTest, AStartInFlightHoldsNoLockAndAnEarlyReportIsKept) {
    g_deviceTypes = {101, 101};
    agent.RefreshStep();
    // While the program starts, the dialog's thread reads the queue, changes the
    // parameter and gets the program's report before the start returned.
    host.duringLaunch = [&](HWND window) {
        auto dialogThread = std::async(std::launch::async, [&] {
            agent.ApplyTouchLcdParam(5);
            agent.OnTapdeckReport(window, TRUE);
            return agent.GetQueue().size();
        });
        ASSERT_EQ(std::future_status::ready, dialogThread.wait_for(std::chrono::seconds(5)));
        EXPECT_EQ(2u, dialogThread.get());
    };
    agent.LaunchNextStep();
    host.duringLaunch = nullptr;
    const LaunchQueue queue = agent.GetQueue();
    EXPECT_TRUE(queue[0].launched);
    EXPECT_STREQ(L"/device 0001 /hwnd:77 /target:100 /touchlcdparam:5", queue[1].commandLine.GetString());
    agent.LaunchNextStep();  // the report let the second start
    EXPECT_EQ(2u, host.launched.size());
}

TEST_F(LaunchAgentTest, AStartWhoseQueueWasEmptiedMeanwhileChangesNothing) {
    g_deviceTypes = {101};
    agent.RefreshStep();
    host.duringLaunch = [&](HWND) { std::async(std::launch::async, [&] { agent.ClearQueue(); }).wait(); };
    agent.LaunchNextStep();
    host.duringLaunch = nullptr;
    EXPECT_TRUE(agent.GetQueue().empty());
}

TEST_F(LaunchAgentTest, AStartWithoutWindowStaysQueued) {
    g_deviceTypes = {101};
    host.launchFails = true;
    agent.RefreshStep();
    agent.LaunchNextStep();
    EXPECT_EQ(1, host.promotions);
    agent.LaunchNextStep();
    EXPECT_EQ(2u, host.launched.size());
}

TEST_F(LaunchAgentTest, AProgramWhoseWindowCameLateIsNamedByItsReportAndTheQueueMovesOn) {
    g_deviceTypes = {101, 101, 101};
    agent.RefreshStep();
    // The first start's window shows after the start gave up looking: its report,
    // when it comes, names it and lets the second start.
    host.launchFails = true;
    agent.LaunchNextStep();
    host.launchFails = false;
    agent.OnTapdeckReport(FakeWindow(501), TRUE);
    LaunchQueue queue = agent.GetQueue();
    EXPECT_EQ(FakeWindow(501), queue[0].window);
    EXPECT_TRUE(queue[0].launched);

    // The second's window comes late too, and its report arrives while it is still
    // being looked for.
    host.launchFails = true;
    host.duringLaunch = [&](HWND) {
        std::async(std::launch::async, [&] { agent.OnTapdeckReport(FakeWindow(502), TRUE); }).wait();
    };
    agent.LaunchNextStep();
    host.duringLaunch = nullptr;
    host.launchFails = false;
    queue = agent.GetQueue();
    EXPECT_EQ(FakeWindow(502), queue[1].window);
    EXPECT_TRUE(queue[1].launched);

    agent.LaunchNextStep();
    ASSERT_EQ(3u, host.launched.size());
    EXPECT_STREQ(L"/device 0002 /hwnd:77 /target:100 /touchlcdparam:4", host.launched[2].GetString());
}

TEST_F(LaunchAgentTest, RunningProgramsAreCountedAndOneStillChoosingMakesTheRebuildRetry) {
    g_deviceTypes = {101, 101, 114};
    host.answers[FakeWindow(1)] = 105;  // still choosing its monitor
    host.answers[FakeWindow(2)] = 0;    // not ready: not counted
    agent.RefreshStep();
    EXPECT_TRUE(host.TimerRunning(TIMER_RETRY_REFRESH_LAUNCH_LIST));
    EXPECT_TRUE(agent.GetQueue().empty());

    host.answers[FakeWindow(1)] = 200;  // it took a monitor of target 0
    agent.RefreshStep();
    EXPECT_FALSE(host.TimerRunning(TIMER_RETRY_REFRESH_LAUNCH_LIST));
    const LaunchQueue queue = agent.GetQueue();
    ASSERT_EQ(1u, queue.size());
    EXPECT_STREQ(L"/device 0000 /hwnd:77 /target:100 /touchlcdparam:4", queue[0].commandLine.GetString());
}

TEST_F(LaunchAgentTest, WithoutTheTouchInterfaceTheRebuildRetries) {
    g_deviceTypes = {101};
    host.hasTouch = false;
    agent.RefreshStep();
    EXPECT_TRUE(host.TimerRunning(TIMER_RETRY_REFRESH_LAUNCH_LIST));
    EXPECT_TRUE(agent.GetQueue().empty());
}

TEST_F(LaunchAgentTest, ASwitchedOffModelGetsNoProgram) {
    g_deviceTypes = {103, 103};
    host.enable[2] = 0;
    agent.RefreshStep();
    EXPECT_TRUE(agent.GetQueue().empty());
}

TEST_F(LaunchAgentTest, ANewTouchLcdParameterRewritesOnlyQueuedCommandLines) {
    g_deviceTypes = {101, 102};
    agent.RefreshStep();
    agent.LaunchNextStep();  // the first is started (its window is made up, so nothing is posted)
    agent.ApplyTouchLcdParam(0x10105);
    const LaunchQueue queue = agent.GetQueue();
    EXPECT_STREQ(L"/device 0000 /hwnd:77 /target:100 /touchlcdparam:4", queue[0].commandLine.GetString());
    EXPECT_STREQ(L"/device 0001 /hwnd:77 /target:101 /touchlcdparam:65797", queue[1].commandLine.GetString());
}

TEST_F(LaunchAgentTest, TheThreadStartsTheQueueOnARefreshAndEndsOnStop) {
    g_deviceTypes = {101, 101};
    ASSERT_TRUE(agent.Start());
    agent.RequestRefresh();
    const DWORD start = GetTickCount();
    while (host.LaunchCount() < 1 && GetTickCount() - start < 10000) Sleep(10);
    ASSERT_EQ(1u, host.LaunchCount());
    agent.OnTapdeckReport(FakeWindow(1001), TRUE);  // the report lets the second start
    while (host.LaunchCount() < 2 && GetTickCount() - start < 10000) Sleep(10);
    EXPECT_EQ(2u, host.LaunchCount());

    agent.Stop();
    EXPECT_FALSE(agent.IsRunning());
    EXPECT_TRUE(agent.GetQueue().empty());  // the quit step empties the queue
    // A second start after a stop works.
    ASSERT_TRUE(agent.Start());
    agent.Stop();
}

}  // namespace
