// Tapdeck.exe on a fake touch library that the test drives: the quit that waits for
// the library, the docking position's flip, the monitor's keys, the backlight and a
// touch device that goes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeTouchBlock.h"
#include "ManagerWindow.h"
#include "TapdeckProcess.h"
#include "classlib/Window.h"
#include "ipc/SharedBlock.h"
#include "ipc/TapdeckIpc.h"
#include "touchapi/PmrTouchTypes.h"

namespace {

class TapdeckOnFakeTouchLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring suffix = std::to_wstring(GetCurrentProcessId());
        SetEnvironmentVariableW(kFakeTouchBlockVariable, suffix.c_str());
        ASSERT_TRUE(block.Open((std::wstring(kFakeTouchBlockPrefix) + suffix).c_str(), sizeof(FAKE_TOUCH_BLOCK)));
        Fake()->deviceCount = 1;
        Fake()->brightness = 60;
    }
    FAKE_TOUCH_BLOCK* Fake() { return block.As<FAKE_TOUCH_BLOCK>(); }

    // Starts the program; report: the code the manager waits for (0: none, the
    // program is taken as started once the touch library is).
    void Start(UINT report = TD_AGENT_DONE_INIT) {
        ASSERT_TRUE(program.Start(L"faketouch\\Tapdeck.exe", manager.CommandLine(100), false));
        if (report) window = manager.WaitForCode(report, 30000);
        else if (program.WaitForLine("touch library initialised", 30000)) window = program.MainWindow();
        ASSERT_NE(window, nullptr) << Trace();
        for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, kFakeTouchWindowTitle); w;
             w = FindWindowExW(HWND_MESSAGE, w, nullptr, kFakeTouchWindowTitle)) {
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            if (process == program.ProcessId()) fake = w;
        }
        ASSERT_NE(fake, nullptr);
    }
    void PostCode(UINT code, int value) { PostMessageW(fake, WM_FAKE_POST_CODE, code, value); }
    void Touch(int x, int y) {
        PostMessageW(fake, WM_FAKE_SEND_TOUCH, static_cast<WPARAM>(x | (y << 16)), PMRNOTI_TOUCH_START);
        PostMessageW(fake, WM_FAKE_SEND_TOUCH, static_cast<WPARAM>(x | (y << 16)), PMRNOTI_TOUCH_END);
    }
    // The program still answers the manager and has not ended.
    bool Answers() {
        DWORD_PTR answer = 0;
        return !program.HasEnded() &&
               SendMessageTimeoutW(window, TapdeckIpcMessage(), AGENT_TD_RU_TD, reinterpret_cast<LPARAM>(manager.m_hWnd),
                                   SMTO_ABORTIFHUNG, 5000, &answer) != 0 &&
               answer == 200;
    }
    static bool StartMutexExists() {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"TapdeckInitializeMutex");
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        if (mutex) CloseHandle(mutex);
        return existed;
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        const LONG count = Fake()->callCount;
        const LONG n = std::min<LONG>(count, kFakeMaxCalls);
        for (LONG i = 0; i < n; ++i) calls.push_back(std::string(Fake()->calls[i].name) + "(" + std::to_string(Fake()->calls[i].argument) + ")");
        return calls;
    }
    int CountCalls(const std::string& call) {
        int n = 0;
        for (const std::string& c : Calls()) n += c.rfind(call, 0) == 0;
        return n;
    }
    bool WaitForCall(const std::string& call, DWORD timeoutMs) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(20)) {
            if (CountCalls(call) > 0) return true;
        }
        return CountCalls(call) > 0;
    }
    std::string Trace() {
        std::string all;
        for (const std::string& line : program.Lines()) all += line + "\n";
        return all;
    }
    void Close() { PostMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd)); }

    CNamedSharedBlock block;
    CManagerWindow manager;
    CTapdeckProcess program;
    HWND window = nullptr;
    HWND fake = nullptr;
};

TEST_F(TapdeckOnFakeTouchLibrary, StartSelectsTheDeviceAndAsksForItsState) {
    Start();
    for (const char* call : {"Init", "StartHandle", "SelectDevice(5)", "RequestScreenFlipState(5)",
                             "RequestBrandelPosition(5)", "RequestBacklightStatus(5)"}) {
        EXPECT_TRUE(WaitForCall(call, 5000)) << call;
    }
    EXPECT_EQ(CountCalls("RequestBatteryChargeStatus"), 0);  // model 100 has no battery
    EXPECT_TRUE(program.WaitForLine("mouse emulation in mode 3", 5000)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(15000), -1);
    const auto calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Uninit(0)");
}

TEST_F(TapdeckOnFakeTouchLibrary, QuitWaitsUntilTheLibrarySaysItMayUnload) {
    Fake()->prepareUnloadResult = 1;  // a device refresh is running
    Start();
    Close();
    ASSERT_TRUE(program.WaitForLine("quit waits", 10000));
    Sleep(500);
    EXPECT_FALSE(program.HasEnded());
    EXPECT_EQ(CountCalls("Uninit"), 0);
    // A second close code does nothing more; a second quit request asks the library again.
    Close();
    PostMessageW(window, WM_APP + 1005, 0, 0);
    for (const DWORD start = GetTickCount(); CountCalls("RequestPrepareUnload") < 2 && GetTickCount() - start < 5000;) Sleep(20);
    EXPECT_EQ(CountCalls("RequestPrepareUnload"), 2);
    EXPECT_FALSE(program.HasEnded());

    PostCode(PMRNOTI_SAFE_TO_UNLOAD_API, 0);
    EXPECT_NE(program.WaitForExit(15000), -1) << Trace();
    EXPECT_EQ(CountCalls("Uninit"), 1);
}

TEST_F(TapdeckOnFakeTouchLibrary, AQuitWhileTheLibraryStartsUnloadsItOnlyAfterItsInitReturned) {
    Fake()->initWaitMs = 3000;
    ASSERT_TRUE(program.Start(L"faketouch\\Tapdeck.exe", manager.CommandLine(100), false));
    ASSERT_TRUE(WaitForCall("InitWaits", 30000)) << Trace();
    window = program.MainWindow();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_APP + 1005, 0, 0);  // the program's own quit request
    const int exitCode = program.WaitForExit(15000);
    EXPECT_NE(exitCode, -1) << Trace();
    EXPECT_LT(static_cast<DWORD>(exitCode), 0xC0000000u) << std::hex << exitCode;  // no crash
    const auto calls = Calls();
    const auto returned = std::find(calls.begin(), calls.end(), "InitReturns(0)");
    const auto uninit = std::find(calls.begin(), calls.end(), "Uninit(0)");
    ASSERT_NE(uninit, calls.end()) << Trace();
    EXPECT_LT(returned, uninit);
}

TEST_F(TapdeckOnFakeTouchLibrary, DockingOnTopFlipsTheScreenAndFlippedTouchesTurnRound) {
    Start();
    PostCode(PMRNOTI_BRANDEL_POSITION, 1);  // on top of the PC: flipped unless the profile says otherwise
    EXPECT_TRUE(WaitForCall("RequestScreenFlip(5)", 5000)) << Trace();
    PostCode(PMRNOTI_FLIP_STATE_DETECTED, 1);
    ASSERT_TRUE(program.WaitForLine("screen flipped", 5000));
    Touch(100, 3896);  // the library's y counts from the other edge
    EXPECT_TRUE(program.WaitForLine("touch start at raw 3996,3896", 5000)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(15000), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, MonitorKeysSetBrightnessAndTheBacklight) {
    Start();
    PostCode(PMRNOTI_KEY_DOWN, 0x43);
    ASSERT_TRUE(WaitForCall("SetBr", 5000)) << Trace();
    PostCode(PMRNOTI_KEY_UP, 0x43);
    EXPECT_TRUE(program.WaitForLine("brightness", 5000));

    Touch(2048, 2048);
    ASSERT_TRUE(program.WaitForLine("touch start at raw 2048,2048", 5000));
    PostCode(PMRNOTI_KEY_UP, 0x41);  // the backlight key: off
    ASSERT_TRUE(WaitForCall("SetBacklightStatus(0)", 5000));
    ASSERT_TRUE(program.WaitForLine("backlight off", 5000));
    Touch(1000, 1000);  // dropped while the backlight is off
    Sleep(300);
    EXPECT_FALSE(program.HasLine("touch start at raw 1000,3096"));
    Close();
    EXPECT_NE(program.WaitForExit(15000), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, ChargeStatusAsksForTheLevel) {
    Start();
    PostCode(PMRNOTI_BATTERY_CHARGE_STATUS, 1);
    EXPECT_TRUE(WaitForCall("RequestBatteryChargeLevel(5)", 5000)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(15000), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, DeviceMissingForTenSecondsEndsTheProgram) {
    Start();
    Fake()->deviceCount = 0;
    PostCode(PMRNOTI_DEVICELIST_CHANGED, 0);
    ASSERT_TRUE(program.WaitForLine("touch device gone", 5000));
    Fake()->deviceCount = 1;
    PostCode(PMRNOTI_DEVICELIST_CHANGED, 0);
    ASSERT_TRUE(program.WaitForLine("found again", 5000)) << Trace();

    Fake()->deviceCount = 0;
    PostCode(PMRNOTI_DEVICELIST_CHANGED, 0);
    EXPECT_NE(program.WaitForExit(30000), -1) << Trace();
    EXPECT_TRUE(program.HasLine("touch device gone for 10 s"));
}

TEST_F(TapdeckOnFakeTouchLibrary, ForeignMessagesCarryingPointersLeaveTheProgramRunning) {
    Start();
    const LPARAM bogus = 0x1234;
    // Touch events of the library, posted or sent from another process.
    for (UINT code : {PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_MOVE, PMRNOTI_TOUCH_END}) {
        PostMessageW(window, WM_APP + 1001, code, bogus);
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_APP + 1001, code, bogus, SMTO_ABORTIFHUNG, 5000, &result);
    }
    // Menus with a calling item, the hide with a text, an entry to remove, a settings root.
    for (WPARAM menu : {1004, 1005, 1006, 1010, 1011, 1101, 1002}) PostMessageW(window, WM_APP + 1002, menu, bogus);
    PostMessageW(window, WM_APP + 1011, bogus, bogus);
    PostMessageW(window, WM_APP + 1007, bogus, bogus);
    PostMessageW(window, WM_APP + 5275, bogus, 0);
    PostMessageW(window, WM_APP + 5270, 6, bogus);
    Sleep(500);
    EXPECT_TRUE(Answers()) << Trace();
    EXPECT_FALSE(program.HasLine("touch start")) << Trace();
    // The library's own touches still arrive.
    Touch(2048, 2048);
    EXPECT_TRUE(program.WaitForLine("touch start at raw 2048,2048", 5000)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(15000), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, AMonitorWithoutItsDeviceLetsOtherInstancesStart) {
    Fake()->deviceInfoAnswers = 1;  // the device is listed once, then no longer found
    Start(0);
    ASSERT_TRUE(program.WaitForLine("no touch device for", 20000)) << Trace();
    EXPECT_FALSE(StartMutexExists()) << "the start mutex is released";
    // A touch of the device, once it answers again, makes it this instance's.
    Fake()->deviceInfoAnswers = 0;
    Touch(2048, 2048);
    EXPECT_NE(manager.WaitForCode(TD_AGENT_DONE_INIT, 10000), nullptr) << Trace();
    EXPECT_TRUE(program.WaitForLine("touch device 5 selected", 5000)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(15000), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, ATouchWhileAnotherInstanceChoosesSelectsNothing) {
    // Another instance is choosing its monitor: this one waits for the start mutex.
    HANDLE other = CreateMutexW(nullptr, FALSE, L"TapdeckInitializeMutex");
    ASSERT_NE(other, nullptr);
    Start(0);
    Touch(2048, 2048);
    Sleep(1500);  // several of the waiting instance's message turns
    EXPECT_EQ(CountCalls("SelectDevice"), 0) << Trace();
    EXPECT_FALSE(program.HasLine("selected")) << Trace();
    CloseHandle(other);
    EXPECT_NE(manager.WaitForCode(TD_AGENT_DONE_INIT, 15000), nullptr) << Trace();
    EXPECT_TRUE(program.WaitForLine("touch device 5 selected", 5000)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(15000), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, DisplayChangeAndQuitWaitsAreBounded) {
    Fake()->prepareUnloadResult = 1;  // the library never allows the unload
    Start();
    // A display change takes the start mutex until the library reports the change;
    // it never does here.
    SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 480));
    EXPECT_TRUE(StartMutexExists());
    Close();
    ASSERT_TRUE(program.WaitForLine("quit waits", 10000));
    Sleep(12000);
    EXPECT_FALSE(StartMutexExists()) << "let go while the program still runs";
    EXPECT_FALSE(program.HasEnded());
    EXPECT_NE(program.WaitForExit(30000), -1) << Trace();
    EXPECT_TRUE(program.HasLine("quitting anyway"));
}

}  // namespace
