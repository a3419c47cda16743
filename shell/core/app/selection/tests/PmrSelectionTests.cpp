// The selection between instances, played by several instances inside this test
// process: each has a hidden top-level window titled "Tapdeck", as a main program
// has, that hands the instance message to its selection. The test display has one
// 800x480 monitor (\\.\DISPLAY2), the monitor of model 100.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "selection/PmrSelection.h"
#include "selection/tests/SilentInstance.h"

namespace {

constexpr UINT kResultMessage = WM_APP + 1000;

// What a main dialog does for the selection.
class CInstanceWindow : public CWnd {
public:
    explicit CInstanceWindow(HWND manager, int target) {
        CreateEx(WS_EX_TOOLWINDOW, nullptr, L"Tapdeck", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        selection.m_hOwner = m_hWnd;
        selection.m_nOwnerMessage = kResultMessage;
        selection.m_hManager = manager;
        selection.m_nTargetModel = target;
    }
    ~CInstanceWindow() override { DestroyWindow(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == TapdeckIpcMessage()) return selection.OnIpcMessage(wParam, lParam);
        if (message == kResultMessage) results.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }

    CPmrSelection selection;
    std::vector<WPARAM> results;
};

// The manager's window: keeps the codes it is told.
class CManagerWindow : public CWnd {
public:
    CManagerWindow() { CreateMessageOnly(); }
    ~CManagerWindow() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == TapdeckIpcMessage()) {
            codes.push_back(wParam);
            senders.push_back(reinterpret_cast<HWND>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> codes;
    std::vector<HWND> senders;
};

template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs = 10000) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
}

PMR_TOUCH_DEVICE_INFO Device(int type, const wchar_t* hid, const wchar_t* display) {
    PMR_TOUCH_DEVICE_INFO info = {};
    info.deviceId = 7;
    info.deviceType = type;
    wcscpy(info.hidInstance, hid);
    wcscpy(info.displayName, display);
    return info;
}

LRESULT Ask(CInstanceWindow& to, UINT code, HWND from) {
    return SendMessageW(to.m_hWnd, TapdeckIpcMessage(), code, reinterpret_cast<LPARAM>(from));
}

TEST(PmrSelection, FirstInstanceTakesTheModelsMonitorAndTellsTheManagerOnceItsDeviceIsChosen) {
    CManagerWindow manager;
    CInstanceWindow first(manager.m_hWnd, 100);
    // Before any selection: the command line's model, no mutex.
    EXPECT_EQ(Ask(first, AGENT_TD_RU_TD, manager.m_hWnd), 200);

    first.selection.CheckSafeToStart(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !first.results.empty(); }));
    EXPECT_EQ(first.results[0], PMRSEL_WPARAM_SAFE_TO_RUN);
    ASSERT_NE(first.selection.GetSelectedMonitorDevice(), nullptr);
    EXPECT_STREQ(first.selection.GetSelectedMonitorDevice(), L"\\\\.\\DISPLAY2");
    const RECT r = first.selection.GetSelectedMonitorRect();
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 480);
    EXPECT_TRUE(first.selection.IsStartMutexHeld());
    EXPECT_EQ(Ask(first, AGENT_TD_RU_TD, manager.m_hWnd), 100);  // still choosing
    EXPECT_EQ(Ask(first, AGENT_TD_REQ_GO_INTO_IDLE, manager.m_hWnd), 0);
    EXPECT_TRUE(manager.codes.empty());

    const PMR_TOUCH_DEVICE_INFO device = Device(103, L"hid#vid_1d5c&pid_31c2#abc#{x}", L"\\\\.\\DISPLAY2");
    first.selection.SetInitDone(&device);
    EXPECT_FALSE(first.selection.IsStartMutexHeld());
    EXPECT_EQ(first.selection.GetDeviceSerial(), CString(L"hid#vid_1d5c&pid_31c2#abc"));
    ASSERT_TRUE(PumpUntil([&] { return !manager.codes.empty(); }));
    EXPECT_EQ(manager.codes[0], static_cast<WPARAM>(TD_AGENT_DONE_INIT));
    EXPECT_EQ(manager.senders[0], first.m_hWnd);
    EXPECT_EQ(Ask(first, AGENT_TD_RU_TD, manager.m_hWnd), 202);  // the device's model now
    EXPECT_EQ(Ask(first, AGENT_TD_REQ_GO_INTO_IDLE, manager.m_hWnd), 300);
    // Its own window asking is no question.
    EXPECT_EQ(Ask(first, AGENT_TD_RU_TD, first.m_hWnd), 0);
}

TEST(PmrSelection, SecondInstanceLearnsTheTakenMonitorAndFindsNoneFree) {
    CManagerWindow manager;
    CInstanceWindow first(manager.m_hWnd, 100);
    first.selection.CheckSafeToStart(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !first.results.empty(); }));
    const PMR_TOUCH_DEVICE_INFO device = Device(101, L"hid#first#1", L"\\\\.\\DISPLAY2");
    first.selection.SetInitDone(&device);

    // The touch library knows one touch monitor, the one the first instance runs on
    // (the test display's other 800x480 monitor is no touch monitor).
    CInstanceWindow second(manager.m_hWnd, 100);
    CStringArray touchDisplays;
    touchDisplays.Add(L"\\\\.\\DISPLAY2");
    second.selection.CheckSafeToStart(&touchDisplays);
    ASSERT_TRUE(PumpUntil([&] { return !second.results.empty(); }));
    EXPECT_EQ(second.results[0], PMRSEL_WPARAM_NO_FREE_PMR);
    ASSERT_EQ(second.selection.m_monitorsInUse.GetSize(), 1);
    EXPECT_EQ(second.selection.m_monitorsInUse[0], CString(L"\\\\.\\DISPLAY2"));
    ASSERT_EQ(second.selection.m_devicesInUse.GetSize(), 1);
    EXPECT_EQ(second.selection.m_devicesInUse[0], CString(L"hid#first#1"));
    ASSERT_TRUE(PumpUntil([&] { return manager.codes.size() >= 2; }));
    EXPECT_EQ(manager.codes[1], static_cast<WPARAM>(TD_AGENT_FAIL_TO_RUN));
    EXPECT_EQ(manager.senders[1], second.m_hWnd);

    // A late or unasked answer decides nothing a second time.
    Ask(second, TD_IPC_ANS_RUNNING_WHERE, first.m_hWnd);
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(second.results.size(), 1u);
}

TEST(PmrSelection, AnAskerWaitsUntilTheOtherHasChosenItsDevice) {
    CManagerWindow manager;
    CInstanceWindow first(manager.m_hWnd, 100);
    first.selection.CheckSafeToStart(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !first.results.empty(); }));
    first.selection.SetEndDisplayDeviceSelection();  // lets the second take the mutex in this one process

    CInstanceWindow second(manager.m_hWnd, 100);
    // The first is not initialised: it does not count as running yet, and a direct
    // question is kept until it is.
    EXPECT_EQ(Ask(first, TD_IPC_REQ_RU_PALMOUI, second.m_hWnd), 0);
    EXPECT_EQ(Ask(first, TD_IPC_REQ_ISINIT, second.m_hWnd), 1);
    second.selection.m_awaited.push_back(first.m_hWnd);
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(second.selection.m_monitorsInUse.GetSize(), 0);

    const PMR_TOUCH_DEVICE_INFO device = Device(101, L"hid#first#1", L"\\\\.\\DISPLAY2");
    first.selection.SetInitDone(&device);
    second.selection.m_nOwnerMessage = 0;  // keep the decision out of this test
    ASSERT_TRUE(PumpUntil([&] { return second.selection.m_monitorsInUse.GetSize() == 1; }));
    EXPECT_TRUE(second.selection.m_awaited.empty());
}

TEST(PmrSelection, NoMonitorForTheModelOrTheTouchDisplays) {
    {
        CInstanceWindow noModel(nullptr, 0);  // a target that is not a number
        noModel.selection.CheckSafeToStart(nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !noModel.results.empty(); }));
        EXPECT_EQ(noModel.results[0], PMRSEL_WPARAM_NO_FREE_PMR);
    }
    {
        CInstanceWindow otherDisplays(nullptr, 100);
        CStringArray names;
        names.Add(L"\\\\.\\DISPLAY7");
        otherDisplays.selection.CheckSafeToStart(&names);
        ASSERT_TRUE(PumpUntil([&] { return !otherDisplays.results.empty(); }));
        EXPECT_EQ(otherDisplays.results[0], PMRSEL_WPARAM_NO_FREE_PMR);
    }
    {
        CInstanceWindow touchDisplay(nullptr, 100);
        CStringArray names;
        names.Add(L"\\\\.\\display2");
        touchDisplay.selection.CheckSafeToStart(&names);
        ASSERT_TRUE(PumpUntil([&] { return !touchDisplay.results.empty(); }));
        EXPECT_EQ(touchDisplay.results[0], PMRSEL_WPARAM_SAFE_TO_RUN);
    }
}

TEST(PmrSelection, ManagerCloseAsksTheOwnerToExit) {
    CManagerWindow manager;
    CInstanceWindow instance(manager.m_hWnd, 100);
    EXPECT_EQ(Ask(instance, AGENT_TD_CLOSE_TD, manager.m_hWnd), 1);
    ASSERT_TRUE(PumpUntil([&] { return !instance.results.empty(); }));
    EXPECT_EQ(instance.results[0], PMRSEL_WPARAM_NEED_TO_EXIT);
    EXPECT_EQ(Ask(instance, 4242, manager.m_hWnd), 0);
}

TEST(PmrSelection, OnlyTheManagerOrAnInstanceMayClose) {
    CManagerWindow manager;
    CInstanceWindow instance(manager.m_hWnd, 100);
    // The desktop window belongs to another program; a null sender is nobody.
    EXPECT_EQ(Ask(instance, AGENT_TD_CLOSE_TD, GetDesktopWindow()), 0);
    EXPECT_EQ(Ask(instance, AGENT_TD_CLOSE_TD, nullptr), 0);
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(instance.results.empty());
    CInstanceWindow other(nullptr, 100);  // a window of this program
    EXPECT_EQ(Ask(instance, AGENT_TD_CLOSE_TD, other.m_hWnd), 1);
    ASSERT_TRUE(PumpUntil([&] { return !instance.results.empty(); }));
    EXPECT_EQ(instance.results[0], PMRSEL_WPARAM_NEED_TO_EXIT);
}

TEST(PmrSelection, ASettledMonitorWithoutDeviceReleasesTheMutexAndAnswersTheWaiting) {
    CManagerWindow manager;
    CInstanceWindow first(manager.m_hWnd, 100);
    first.selection.CheckSafeToStart(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !first.results.empty(); }));
    ASSERT_EQ(first.results[0], PMRSEL_WPARAM_SAFE_TO_RUN);
    EXPECT_TRUE(first.selection.IsStartMutexHeld());

    CInstanceWindow second(manager.m_hWnd, 100);
    EXPECT_EQ(Ask(first, TD_IPC_REQ_ISINIT, second.m_hWnd), 1);  // kept until settled
    second.selection.m_awaited.push_back(first.m_hWnd);
    second.selection.m_nOwnerMessage = 0;

    first.selection.SettleMonitor();  // no touch device serves the monitor (yet)
    EXPECT_FALSE(first.selection.IsStartMutexHeld());
    EXPECT_EQ(first.selection.m_nSelectionDepth, 0);
    EXPECT_EQ(Ask(first, TD_IPC_REQ_RU_PALMOUI, second.m_hWnd), TD_IPC_RESULT_RUNNING);
    ASSERT_TRUE(PumpUntil([&] { return second.selection.m_monitorsInUse.GetSize() == 1; }));
    EXPECT_EQ(CString(second.selection.m_monitorsInUse[0]).CompareNoCase(L"\\\\.\\DISPLAY2"), 0);
    EXPECT_TRUE(manager.codes.empty());  // the manager hears only of a chosen device

    // The device found later releases nothing a second time.
    const PMR_TOUCH_DEVICE_INFO device = Device(101, L"hid#first#1", L"\\\\.\\DISPLAY2");
    first.selection.SetInitDone(&device);
    EXPECT_EQ(first.selection.m_nSelectionDepth, 0);
    ASSERT_TRUE(PumpUntil([&] { return !manager.codes.empty(); }));
    EXPECT_EQ(manager.codes[0], TD_AGENT_DONE_INIT);
}

TEST(PmrSelection, AMutexHeldElsewhereIsWaitedForOnlyUpToTheLimit) {
    HANDLE held = CreateMutexW(nullptr, TRUE, kTapdeckStartMutexName);
    ASSERT_NE(held, nullptr);
    CPmrSelection selection;
    selection.m_nStartWaitLimitMs = 600;
    // The other wait, for a mutex this instance created, far beyond the bound below: a
    // wait that took it (or the default limit's 30 s) for this one's fails.
    selection.m_nMutexOwnWaitMs = 120000;
    const DWORD start = GetTickCount();
    selection.SetStartDisplayDeviceSelection();
    EXPECT_LT(GetTickCount() - start, 15000u);  // its limit, far below the bound
    EXPECT_FALSE(selection.IsStartMutexHeld());
    ReleaseMutex(held);
    CloseHandle(held);
}

TEST(PmrSelection, DepthLetsAnUnmatchedReleasePassTheNextAcquisition) {
    CPmrSelection selection;
    selection.SetEndDisplayDeviceSelection();  // released without holding
    EXPECT_EQ(selection.m_nSelectionDepth, -1);
    selection.SetStartDisplayDeviceSelection();
    EXPECT_EQ(selection.m_nSelectionDepth, 0);
    EXPECT_FALSE(selection.IsStartMutexHeld());
    selection.SetStartDisplayDeviceSelection();
    EXPECT_TRUE(selection.IsStartMutexHeld());
    EXPECT_EQ(selection.m_nSelectionDepth, 1);
    selection.SetEndDisplayDeviceSelection();
    EXPECT_FALSE(selection.IsStartMutexHeld());
}

// The selection's window carries its ask timer: a close from outside does not end it.
TEST(PmrSelection, ItsWindowOutlivesACloseFromOutside) {
    CPmrSelection selection;
    ASSERT_TRUE(selection.IsWindow());
    selection.SendMessage(WM_CLOSE, 0, 0);
    selection.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(selection.IsWindow());
}

TEST(PmrSelection, AnInstanceThatNeverSaysWhereItRunsIsLeftOutAfterTheLimit) {
    CManagerWindow manager;
    CSilentInstance silent;
    CInstanceWindow newer(manager.m_hWnd, 100);
    newer.selection.m_nAskLimitMs = 1500;
    const DWORD start = GetTickCount();
    newer.selection.CheckSafeToStart(nullptr);
    EXPECT_EQ(newer.selection.m_awaited, std::vector<HWND>({silent.m_hWnd}));
    ASSERT_TRUE(PumpUntil([&] { return !newer.results.empty(); }));
    EXPECT_EQ(newer.results[0], PMRSEL_WPARAM_SAFE_TO_RUN);
    EXPECT_GE(GetTickCount() - start, 1400u);
    EXPECT_TRUE(newer.selection.m_awaited.empty());
}

TEST(PmrSelection, OnlyItsOwnResultsAndTheQuestionsOfInstancesAreTaken) {
    CManagerWindow manager;
    CInstanceWindow instance(manager.m_hWnd, 100);
    CInstanceWindow other(nullptr, 100);
    // A window of another program asks nothing; an instance that asks again is kept once.
    EXPECT_EQ(Ask(instance, TD_IPC_REQ_ISINIT, GetDesktopWindow()), 0);
    for (int i = 0; i < 50; ++i) Ask(instance, TD_IPC_REQ_ISINIT, other.m_hWnd);
    EXPECT_EQ(instance.selection.m_waitingAskers, std::vector<HWND>({other.m_hWnd}));

    // The owner takes a result only as the selection posted it, once.
    EXPECT_FALSE(instance.selection.TakePostedResult(PMRSEL_WPARAM_SAFE_TO_RUN));
    EXPECT_FALSE(instance.selection.TakePostedResult(PMRSEL_WPARAM_NEED_TO_EXIT));
    Ask(instance, AGENT_TD_CLOSE_TD, manager.m_hWnd);
    EXPECT_FALSE(instance.selection.TakePostedResult(PMRSEL_WPARAM_NO_FREE_PMR));
    EXPECT_TRUE(instance.selection.TakePostedResult(PMRSEL_WPARAM_NEED_TO_EXIT));
    EXPECT_FALSE(instance.selection.TakePostedResult(PMRSEL_WPARAM_NEED_TO_EXIT));
}

}  // namespace
