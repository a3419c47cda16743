// Tapdeck.exe on a fake touch library that the test drives: the quit that waits for
// the library, the docking position's flip, the monitor's keys, the backlight and a
// touch device that goes away; and what another process of the session can post or
// send to the program: it keeps running, answering, and its touches still arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "FakeTouchBlock.h"
#include "ManagerWindow.h"
#include "MessagePump.h"
#include "ProcessWindows.h"
#include "TapdeckProcess.h"
#include "TextInputStandin.h"
#include "classlib/Window.h"
#include "ipc/SharedBlock.h"
#include "ipc/LumbraIpc.h"
#include "ipc/TapdeckIpc.h"
#include "profile/ProfileFileName.h"
#include "profile/XmlProfile.h"
#include "sysutil/Folders.h"
#include "selection/tests/SilentInstance.h"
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
        Fake()->rotation = 1;
        Fake()->backlightOff = 0;
    }
    FAKE_TOUCH_BLOCK* Fake() { return block.As<FAKE_TOUCH_BLOCK>(); }

    // Starts the program; report: the code the manager waits for (0: none, the
    // program is taken as started once the touch library is).
    void Start(UINT report = TD_AGENT_DONE_INIT) {
        ASSERT_TRUE(program.Start(L"faketouch\\Tapdeck.exe", manager.CommandLine(100), false));
        if (report) window = manager.WaitForCode(report, kProgramStepMs);
        else if (program.WaitForLine("touch library initialised", kProgramStepMs)) window = program.MainWindow();
        ASSERT_NE(window, nullptr) << Trace();
        FindFake();
    }
    void FindFake() {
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
    // A touch of the library reaches the program, at the raw point an upright screen gives.
    bool TouchArrives(int x = 1500, int y = 2500) {
        const size_t mark = program.Lines().size();
        Touch(x, y);
        return program.WaitForLineAfter(mark, "touch start at raw " + std::to_string(x) + "," + std::to_string(4096 - y),
                                        kProgramStepMs);
    }
    // What another process posts to the program's window.
    void PostForeign(UINT message, WPARAM wParam, LPARAM lParam) { PostMessageW(window, message, wParam, lParam); }
    static LPARAM OfDevice(WORD value) { return static_cast<LPARAM>((static_cast<uint32_t>(kFakeDeviceId) << 16) | value); }
    // The program still answers the manager and has not ended.
    bool Answers() {
        DWORD_PTR answer = 0;
        return !program.HasEnded() &&
               SendMessageTimeoutW(window, TapdeckIpcMessage(), AGENT_TD_RU_TD, reinterpret_cast<LPARAM>(manager.m_hWnd),
                                   SMTO_ABORTIFHUNG, kProgramStepMs, &answer) != 0 &&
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
        EXPECT_TRUE(WaitForCall(call, kProgramStepMs)) << call;
    }
    EXPECT_EQ(CountCalls("RequestBatteryChargeStatus"), 0);  // model 100 has no battery
    EXPECT_TRUE(program.WaitForLine("mouse emulation in mode 3", kProgramStepMs)) << Trace();
    // The program's icon, number 128 of its resources.
    HMODULE exe = LoadLibraryExW(CTapdeckProcess::BesideThisProgram(L"faketouch\\Tapdeck.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    EXPECT_NE(FindResourceW(exe, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14)), nullptr);  // RT_GROUP_ICON
    FreeLibrary(exe);
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
    const auto calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Uninit(0)");
}

TEST_F(TapdeckOnFakeTouchLibrary, QuitWaitsUntilTheLibrarySaysItMayUnload) {
    Fake()->prepareUnloadResult = 1;  // a device refresh is running
    Start();
    Close();
    ASSERT_TRUE(program.WaitForLine("quit waits", kProgramStepMs));
    Sleep(500);
    EXPECT_FALSE(program.HasEnded());
    EXPECT_EQ(CountCalls("Uninit"), 0);
    // A second close code does nothing more; a second quit request asks the library again.
    Close();
    PostMessageW(window, WM_APP + 1005, 0, 0);
    PumpUntil([&] { return CountCalls("RequestPrepareUnload") >= 2; }, kProgramStepMs);
    EXPECT_EQ(CountCalls("RequestPrepareUnload"), 2);
    EXPECT_FALSE(program.HasEnded());

    // Code 5 while the library, asked again, still refreshes: not yet.
    PostCode(PMRNOTI_SAFE_TO_UNLOAD_API, 0);
    ASSERT_TRUE(program.WaitForLine("still refreshes", kProgramStepMs)) << Trace();
    EXPECT_FALSE(program.HasEnded());

    Fake()->prepareUnloadResult = 0;  // the refresh has ended
    PostCode(PMRNOTI_SAFE_TO_UNLOAD_API, 0);
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1) << Trace();
    EXPECT_FALSE(program.HasLine("quitting anyway")) << "ended by the wait's limit, not the library's word";
    EXPECT_EQ(CountCalls("Uninit"), 1);
}

TEST_F(TapdeckOnFakeTouchLibrary, AQuitWhileTheLibraryStartsUnloadsItOnlyAfterItsInitReturned) {
    Fake()->initWaitMs = 3000;
    ASSERT_TRUE(program.Start(L"faketouch\\Tapdeck.exe", manager.CommandLine(100), false));
    ASSERT_TRUE(WaitForCall("InitWaits", kProgramStepMs)) << Trace();
    window = program.MainWindow();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_APP + 1005, 0, 0);  // the program's own quit request
    const int exitCode = program.WaitForExit(kProgramStepMs);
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
    EXPECT_TRUE(WaitForCall("RequestScreenFlip(5)", kProgramStepMs)) << Trace();
    ASSERT_TRUE(program.WaitForLine("screen flipped", kProgramStepMs)) << Trace();  // the library's answer
    Touch(100, 3896);  // the library's y counts from the other edge
    EXPECT_TRUE(program.WaitForLine("touch start at raw 3996,3896", kProgramStepMs)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, MonitorKeysSetBrightnessAndTheBacklight) {
    Start();
    PostCode(PMRNOTI_KEY_DOWN, 0x43);
    ASSERT_TRUE(WaitForCall("SetBr", kProgramStepMs)) << Trace();
    PostCode(PMRNOTI_KEY_UP, 0x43);
    EXPECT_TRUE(program.WaitForLine("brightness", kProgramStepMs));

    Touch(2048, 2048);
    ASSERT_TRUE(program.WaitForLine("touch start at raw 2048,2048", kProgramStepMs));
    PostCode(PMRNOTI_KEY_UP, 0x41);  // the backlight key: off
    ASSERT_TRUE(WaitForCall("SetBacklightStatus(0)", kProgramStepMs));
    ASSERT_TRUE(program.WaitForLine("backlight off", kProgramStepMs));
    Touch(1000, 1000);  // dropped while the backlight is off
    // Queued after the touch: once it was taken, so was the touch.
    PostCode(PMRNOTI_BATTERY_CHARGE_STATUS, 1);
    ASSERT_TRUE(WaitForCall("RequestBatteryChargeLevel", kProgramStepMs)) << Trace();
    EXPECT_FALSE(program.HasLine("touch start at raw 1000,3096"));
    EXPECT_TRUE(program.HasLine("alone: the monitor's backlight is off")) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, ChargeStatusAsksForTheLevel) {
    Start();
    PostCode(PMRNOTI_BATTERY_CHARGE_STATUS, 1);
    EXPECT_TRUE(WaitForCall("RequestBatteryChargeLevel(5)", kProgramStepMs)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, DeviceMissingForTenSecondsEndsTheProgram) {
    Start();
    Fake()->deviceCount = 0;
    PostCode(PMRNOTI_DEVICELIST_CHANGED, 0);
    ASSERT_TRUE(program.WaitForLine("touch device gone", kProgramStepMs));
    Fake()->deviceCount = 1;
    PostCode(PMRNOTI_DEVICELIST_CHANGED, 0);
    ASSERT_TRUE(program.WaitForLine("found again", kProgramStepMs)) << Trace();

    Fake()->deviceCount = 0;
    PostCode(PMRNOTI_DEVICELIST_CHANGED, 0);
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1) << Trace();
    EXPECT_TRUE(program.HasLine("touch device gone for 10 s"));
}

TEST_F(TapdeckOnFakeTouchLibrary, ForeignMessagesCarryingPointersLeaveTheProgramRunning) {
    Start();
    const LPARAM bogus = 0x1234;
    // Touch events of the library, posted or sent from another process.
    for (UINT code : {PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_MOVE, PMRNOTI_TOUCH_END}) {
        PostMessageW(window, WM_APP + 1001, code, bogus);
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_APP + 1001, code, bogus, SMTO_ABORTIFHUNG, kProgramStepMs, &result);
    }
    // Menus with a calling item, the hide with a text, an entry to remove, a settings root.
    for (WPARAM menu : {1004, 1005, 1006, 1010, 1011, 1101, 1002}) PostMessageW(window, WM_APP + 1002, menu, bogus);
    PostMessageW(window, WM_APP + 1011, bogus, bogus);
    PostMessageW(window, WM_APP + 1007, bogus, bogus);
    PostMessageW(window, WM_APP + 5275, bogus, 0);
    PostMessageW(window, WM_APP + 5270, 6, bogus);
    // The library's own touches still arrive, and, queued after the posts, are the only ones.
    Touch(2048, 2048);
    EXPECT_TRUE(program.WaitForLine("touch start at raw 2048,2048", kProgramStepMs)) << Trace();
    const auto lines = program.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("touch start") != std::string::npos; }),
              1)
        << Trace();
    EXPECT_TRUE(Answers()) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, AMonitorWithoutItsDeviceLetsOtherInstancesStart) {
    Fake()->deviceInfoAnswers = 1;  // the device is listed once, then no longer found
    Start(0);
    ASSERT_TRUE(program.WaitForLine("no touch device for", kProgramStepMs)) << Trace();
    // The program tells of the missing device before it settles the monitor.
    EXPECT_TRUE(PumpUntil([] { return !StartMutexExists(); }, kProgramStepMs)) << "the start mutex is released";
    // A touch of the device, once it answers again, makes it this instance's.
    Fake()->deviceInfoAnswers = 0;
    Touch(2048, 2048);
    EXPECT_NE(manager.WaitForCode(TD_AGENT_DONE_INIT, kProgramStepMs), nullptr) << Trace();
    EXPECT_TRUE(program.WaitForLine("touch device 5 selected", kProgramStepMs)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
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
    EXPECT_NE(manager.WaitForCode(TD_AGENT_DONE_INIT, kProgramStepMs), nullptr) << Trace();
    EXPECT_TRUE(program.WaitForLine("touch device 5 selected", kProgramStepMs)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

TEST_F(TapdeckOnFakeTouchLibrary, DisplayChangeAndQuitWaitsAreBounded) {
    Fake()->prepareUnloadResult = 1;  // the library never allows the unload
    Start();
    // A display change takes the start mutex until the library reports the change;
    // it never does here.
    SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 480));
    EXPECT_TRUE(StartMutexExists());
    Close();
    ASSERT_TRUE(program.WaitForLine("quit waits", kProgramStepMs));
    // The change's wait (10 s) runs out before the quit's (15 s): the program lets the
    // mutex go itself, not by ending.
    ASSERT_TRUE(program.WaitForLine("display change let the start mutex go", kProgramStepMs)) << Trace();
    EXPECT_TRUE(program.HasLine("no word from the touch library")) << Trace();
    EXPECT_FALSE(StartMutexExists());
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1) << Trace();
    EXPECT_TRUE(program.HasLine("quitting anyway"));
}

// Any process can post the library's code 5 and timer messages: while the library's
// Init runs, they must not unload it under Init, and later they must not end anything.
TEST_F(TapdeckOnFakeTouchLibrary, QuitCodesFromAnotherProcessNeitherEndNorCrashTheProgram) {
    auto postQuitRoads = [&] {
        PostForeign(WM_APP + 1001, PMRNOTI_SAFE_TO_UNLOAD_API, 0);
        for (WPARAM timer : {1008, 1000, 1005}) PostForeign(WM_TIMER, timer, 0);
    };
    Fake()->initWaitMs = 2000;
    ASSERT_TRUE(program.Start(L"faketouch\\Tapdeck.exe", manager.CommandLine(100), false));
    ASSERT_TRUE(WaitForCall("InitWaits", kProgramStepMs)) << Trace();
    window = program.MainWindow();
    ASSERT_NE(window, nullptr);
    postQuitRoads();

    window = manager.WaitForCode(TD_AGENT_DONE_INIT, kProgramStepMs);
    ASSERT_NE(window, nullptr) << Trace();
    FindFake();
    postQuitRoads();
    EXPECT_TRUE(TouchArrives()) << Trace();  // queued after the posts: they were taken
    EXPECT_TRUE(Answers()) << Trace();
    EXPECT_EQ(CountCalls("Uninit"), 0);
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// A close that comes while another instance holds the start mutex ends the process:
// the wait keeps the quit for the main loop.
TEST_F(TapdeckOnFakeTouchLibrary, ACloseWhileAnotherInstanceChoosesEndsTheProcess) {
    HANDLE other = CreateMutexW(nullptr, FALSE, L"TapdeckInitializeMutex");
    ASSERT_NE(other, nullptr);
    Start(0);
    Sleep(500);  // in the start-mutex wait
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1) << Trace();
    EXPECT_EQ(CountCalls("Uninit"), 1);
    CloseHandle(other);
}

// A window of another program titled "Tapdeck" that says it runs is no instance to
// wait for.
TEST_F(TapdeckOnFakeTouchLibrary, AWindowTitledTapdeckOfAnotherProgramHoldsUpNoStart) {
    CSilentInstance impostor;  // a window of this test program
    Start();
    EXPECT_TRUE(program.WaitForLine("touch device 5 selected", kProgramStepMs)) << Trace();
    EXPECT_TRUE(impostor.asked.empty()) << "asked " << impostor.asked.size() << " times";
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// The selection's result, posted by another process before the selection decided
// or after, neither starts the program without a monitor nor ends it.
TEST_F(TapdeckOnFakeTouchLibrary, ForeignSelectionResultsNeitherStartNorEndTheProgram) {
    HANDLE other = CreateMutexW(nullptr, FALSE, L"TapdeckInitializeMutex");
    ASSERT_NE(other, nullptr);
    Start(0);
    for (WPARAM code : {100, 101, 102}) PostForeign(WM_APP + 1000, code, 0);
    Sleep(500);
    EXPECT_FALSE(program.HasEnded());
    EXPECT_FALSE(program.HasLine("runs on monitor")) << Trace();
    CloseHandle(other);
    ASSERT_NE(manager.WaitForCode(TD_AGENT_DONE_INIT, kProgramStepMs), nullptr) << Trace();
    EXPECT_TRUE(program.WaitForLine("touch device 5 selected", kProgramStepMs)) << Trace();

    for (WPARAM code : {101, 102}) PostForeign(WM_APP + 1000, code, 0);
    EXPECT_TRUE(TouchArrives()) << Trace();
    EXPECT_TRUE(Answers()) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// Instance codes that name a window of another program, one slow to answer, cost
// the program nothing: it sends only to instances.
TEST_F(TapdeckOnFakeTouchLibrary, AFloodOfInstanceCodesNamingAnotherProgramsWindowLeavesItAnswering) {
    Start();
    HWND slow = nullptr;
    DWORD slowThread = 0;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread owner([&] {
        class CSlowWindow : public CWnd {
        public:
            CSlowWindow() { CreateMessageOnly(); }
            ~CSlowWindow() override { DestroyWindow(); }
            LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
                if (message == TapdeckIpcMessage()) Sleep(2000);
                return CWnd::WindowProc(message, wParam, lParam);
            }
        } window;
        slow = window.m_hWnd;
        slowThread = GetCurrentThreadId();
        SetEvent(ready);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    WaitForSingleObject(ready, kProgramStepMs);
    const LPARAM sender = reinterpret_cast<LPARAM>(slow);
    for (int i = 0; i < 5; ++i) {
        for (UINT code : {TD_IPC_REQ_ISINIT, TD_IPC_REQ_RUNNING_WHERE, TD_IPC_ANS_ISINIT, TD_IPC_ANS_RUNNING_WHERE}) {
            PostForeign(TapdeckIpcMessage(), code, sender);
        }
    }
    EXPECT_TRUE(TouchArrives()) << Trace();  // queued after the flood
    EXPECT_TRUE(Answers()) << Trace();
    PostThreadMessageW(slowThread, WM_QUIT, 0, 0);
    owner.join();
    CloseHandle(ready);
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// The library's notifications posted by another process with the device's id: the
// backlight report, the flip report and a display report that changes nothing.
TEST_F(TapdeckOnFakeTouchLibrary, DeviceReportsFromAnotherProcessChangeNothing) {
    Start();
    // The monitor's own answer was posted before the call was recorded: it comes first.
    ASSERT_TRUE(WaitForCall("RequestBacklightStatus(5)", kProgramStepMs));
    // ... and is taken: only reports nobody asked for are ignored.
    EXPECT_TRUE(program.WaitForLine("backlight on", kProgramStepMs)) << Trace();
    PostForeign(WM_APP + 1001, PMRNOTI_BACKLIGHT_STATUS, OfDevice(0));  // would drop every touch
    PostForeign(WM_APP + 1001, PMRNOTI_FLIP_STATE_DETECTED, OfDevice(1));  // would turn touches round
    EXPECT_TRUE(TouchArrives(100, 3896)) << Trace();  // upright: raw 100,200

    // A display change holds the start mutex until the library reports the change.
    SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 480));
    ASSERT_TRUE(StartMutexExists());
    PostForeign(WM_APP + 1001, PMRNOTI_DISPLAY_INFO_CHANGED, kFakeDeviceId);  // nothing changed
    // Queued after the report: once it was taken, so was the report.
    PostCode(PMRNOTI_BATTERY_CHARGE_STATUS, 1);
    ASSERT_TRUE(WaitForCall("RequestBatteryChargeLevel", kProgramStepMs)) << Trace();
    EXPECT_TRUE(StartMutexExists()) << "held until the library reports";
    PostCode(PMRNOTI_DISPLAY_PROP_HANDLED, kFakeDeviceId);  // the library's report
    EXPECT_TRUE(PumpUntil([] { return !StartMutexExists(); }, kProgramStepMs)) << "let go once the library reported";
    EXPECT_FALSE(program.HasLine("no word from the touch library")) << "let go by the wait's limit instead";
    EXPECT_TRUE(Answers()) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// The text-input page asks the keyboard program about its area at every touch start:
// a keyboard program that hangs must not hang the main program.
TEST_F(TapdeckOnFakeTouchLibrary, AHungKeyboardProgramLeavesTheProgramAnswering) {
    Start();
    ASSERT_TRUE(program.WaitForLine("menu state 1001", kProgramStepMs)) << Trace();  // the float bar is up
    PostForeign(WM_APP + 1002, 1007, 0);  // the text-input page
    ASSERT_TRUE(program.WaitForLine("keyboard program started", kProgramStepMs)) << Trace();
    ASSERT_TRUE(program.WaitForLine("text-input page", kProgramStepMs)) << Trace();
    HWND keyboard = nullptr;
    for (const std::string& line : program.Lines()) {
        const size_t at = line.find("(window ");
        if (line.find("keyboard program started") != std::string::npos && at != std::string::npos) {
            keyboard = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::stoull(line.substr(at + 8), nullptr, 16)));
        }
    }
    ASSERT_TRUE(IsWindow(keyboard)) << Trace();
    PostMessageW(keyboard, WM_TI_STANDIN_HANG, 8000, 0);
    auto keyboardHangs = [keyboard] {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(keyboard, WM_NULL, 0, 0, SMTO_NORMAL, 50, &answer) == 0;
    };
    ASSERT_TRUE(PumpUntil(keyboardHangs, kProgramStepMs)) << "the keyboard program never hung";
    // Inside the touch, the page asks the keyboard program about its area.
    EXPECT_TRUE(TouchArrives(2048, 1096)) << Trace();
    EXPECT_TRUE(Answers()) << Trace();
    // A thread waiting in a send still answers sends: the next touch, which comes
    // through its queue, shows that it does not wait on the keyboard program, which
    // still hangs when the touch has arrived.
    EXPECT_TRUE(TouchArrives()) << Trace();
    EXPECT_TRUE(keyboardHangs()) << "the touches waited for the keyboard program";
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// Only the arguments are parsed: the program's own folder, named like a switch,
// switches nothing on (without the device switch the program ends at once).
TEST_F(TapdeckOnFakeTouchLibrary, AFolderNamedLikeASwitchIsNoSwitch) {
    const std::wstring folder = CTapdeckProcess::BesideThisProgram(L"tapdeck -device copy");
    const std::wstring copy = folder + L"\\Tapdeck.exe";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(CTapdeckProcess::BesideThisProgram(L"faketouch\\Tapdeck.exe").c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(program.Start(L"tapdeck -device copy\\Tapdeck.exe", L"", false));
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1) << Trace();
    EXPECT_TRUE(program.HasLine("no device switch")) << Trace();
    if (program.HasEnded()) {
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

// --- The quit roads under the library's frames, the start mutex after a display
// change, the dialog's and the layers' close messages, and the monitor's reports. ---

bool IsCrash(int exitCode) { return static_cast<DWORD>(exitCode) >= 0xC0000000u; }

// Another instance chooses its monitor (it holds the start mutex) when a display change
// comes, and this instance's library reports the change while it still waits for the
// mutex: once the other is done, the mutex is taken and let go again, and the manager
// hears "running" (200), not "still choosing" (100).
TEST_F(TapdeckOnFakeTouchLibrary, ADisplayReportDuringTheStartMutexWaitLeavesNoMutexHeld) {
    Start();
    ASSERT_TRUE(program.WaitForLine("menu state 1001", kProgramStepMs)) << Trace();  // the start is over
    HANDLE other = CreateMutexW(nullptr, FALSE, L"TapdeckInitializeMutex");
    ASSERT_NE(other, nullptr);
    // The change waits for the mutex answering the queue: the report queued behind it,
    // and the touch behind that, are handled inside the wait.
    const size_t mark = program.LineCount();
    PostForeign(WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 480));
    PostCode(PMRNOTI_DISPLAY_PROP_HANDLED, kFakeDeviceId);
    EXPECT_TRUE(TouchArrives()) << Trace();
    EXPECT_TRUE(StartMutexExists());
    CloseHandle(other);
    // While it waits nobody holds the mutex and it answers 200 as well: judged once the
    // program has taken it.
    ASSERT_TRUE(program.WaitForLineAfter(mark, "display change holds the start mutex", kProgramStepMs)) << Trace();
    // Held until the next display change, it would say "still choosing" for good.
    EXPECT_TRUE(PumpUntil([&] { return !StartMutexExists() && Answers(); }, kProgramStepMs)) << Trace();
    EXPECT_FALSE(program.HasLine("no word from the touch library")) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// The library sends its touches from its own window procedure: a quit taken in a wait
// nested inside one (as a drop or a question box runs) must not unload the library
// before the touch has returned into it.
TEST_F(TapdeckOnFakeTouchLibrary, AQuitTakenInsideATouchUnloadsTheLibraryOnlyAfterTheTouchReturned) {
    Start();
    Fake()->quitInGestureQuery = 1;
    Touch(2048, 2048);
    const int exitCode = program.WaitForExit(kProgramStepMs);
    ASSERT_NE(exitCode, -1) << Trace();
    EXPECT_FALSE(IsCrash(exitCode)) << std::hex << exitCode << Trace();
    const auto calls = Calls();
    const auto nested = std::find(calls.begin(), calls.end(), "GestureQueryReturns(0)");
    const auto returned = std::find(calls.begin(), calls.end(), "TouchReturned(3)");
    const auto uninit = std::find(calls.begin(), calls.end(), "Uninit(0)");
    ASSERT_NE(nested, calls.end()) << Trace();
    ASSERT_NE(uninit, calls.end()) << Trace();
    EXPECT_LT(returned, uninit) << Trace();
}

// The dialog's own ends (the close box, Esc and Enter, another program's WM_CLOSE) take
// the one quit road: the library is let go after its word, not under the dialog.
struct CloseRoad {
    const char* name;
    UINT message;
    WPARAM wParam;
};
void PrintTo(const CloseRoad& road, std::ostream* out) { *out << road.name; }
class DialogCloseRoad : public TapdeckOnFakeTouchLibrary, public ::testing::WithParamInterface<CloseRoad> {};

TEST_P(DialogCloseRoad, TakesTheQuitRoad) {
    Start();
    Fake()->prepareUnloadResult = 1;  // a refresh runs: the quit waits for the library's word
    PostForeign(GetParam().message, GetParam().wParam, 0);
    EXPECT_TRUE(program.WaitForLine("quit waits for the touch library", kProgramStepMs)) << Trace();
    EXPECT_FALSE(program.HasEnded());
    EXPECT_EQ(CountCalls("Uninit"), 0);
    Fake()->prepareUnloadResult = 0;
    PostCode(PMRNOTI_SAFE_TO_UNLOAD_API, 0);
    const int exitCode = program.WaitForExit(kProgramStepMs);
    ASSERT_NE(exitCode, -1) << Trace();
    EXPECT_FALSE(IsCrash(exitCode)) << std::hex << exitCode;
    EXPECT_FALSE(program.HasLine("quitting anyway")) << "ended by the wait's limit, not the library's word";
    EXPECT_EQ(CountCalls("Uninit"), 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, DialogCloseRoad,
                         ::testing::Values(CloseRoad{"WM_CLOSE", WM_CLOSE, 0}, CloseRoad{"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE},
                                           CloseRoad{"IDOK", WM_COMMAND, IDOK}, CloseRoad{"IDCANCEL", WM_COMMAND, IDCANCEL}),
                         [](const ::testing::TestParamInfo<CloseRoad>& info) { return std::string(info.param.name); });

// While the library's Init lets messages through, a WM_CLOSE waits for Init to return.
TEST_F(TapdeckOnFakeTouchLibrary, AWindowCloseWhileTheLibraryStartsUnloadsItOnlyAfterItsInitReturned) {
    Fake()->initWaitMs = 3000;
    ASSERT_TRUE(program.Start(L"faketouch\\Tapdeck.exe", manager.CommandLine(100), false));
    ASSERT_TRUE(WaitForCall("InitWaits", kProgramStepMs)) << Trace();
    window = program.MainWindow();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    const int exitCode = program.WaitForExit(kProgramStepMs);
    ASSERT_NE(exitCode, -1) << Trace();
    EXPECT_FALSE(IsCrash(exitCode)) << std::hex << exitCode;
    // The quit road, not the dialog manager's end of the window under the library's Init.
    EXPECT_TRUE(program.HasLine("quit waits for the touch library to start")) << Trace();
    const auto calls = Calls();
    const auto returned = std::find(calls.begin(), calls.end(), "InitReturns(0)");
    const auto uninit = std::find(calls.begin(), calls.end(), "Uninit(0)");
    ASSERT_NE(uninit, calls.end()) << Trace();
    EXPECT_LT(returned, uninit);
}

// The program's layers: its other dialog windows (the float button, the bars and their
// rows, the pages), the calibration page inside the dialog, and its message-only
// helper windows (the selection's, the battery curve's, the menu entries', the
// calibration wheel's...) but the fake touch library's.
std::vector<HWND> LayerWindows(DWORD processId, HWND dialog) {
    std::vector<HWND> layers;
    struct Search {
        DWORD processId;
        HWND dialog;
        std::vector<HWND>* found;
    } search = {processId, dialog, &layers};
    EnumWindows(
        [](HWND w, LPARAM p) WINAPI -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (process == s->processId && w != s->dialog && wcscmp(cls, L"#32770") == 0) s->found->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) layers.push_back(child);
    for (HWND w : MessageOnlyWindowsOfProcess(processId)) {
        wchar_t title[64] = {};
        GetWindowTextW(w, title, 64);
        if (wcscmp(title, kFakeTouchWindowTitle) != 0) layers.push_back(w);
    }
    return layers;
}

// A close the program did not ask for, sent or posted to a layer, ends nothing: the
// dialog keeps every layer it holds (the float button above all, or the monitor would
// have no menu until a restart).
TEST_F(TapdeckOnFakeTouchLibrary, LayersEndOnlyWhenTheProgramClosesThem) {
    Start();
    ASSERT_TRUE(program.WaitForLine("menu state 1001", kProgramStepMs)) << Trace();
    PostForeign(WM_APP + 1002, 1101, 0);  // the calibration page, a window inside the dialog
    ASSERT_TRUE(PumpUntil([&] { return GetWindow(window, GW_CHILD) != nullptr; }, kProgramStepMs)) << Trace();
    const std::vector<HWND> layers = LayerWindows(program.ProcessId(), window);
    // The float button, the calibration page, the selection, the battery curve, a menu
    // entry and the calibration wheel.
    ASSERT_GE(layers.size(), 6u);
    for (HWND layer : layers) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(layer, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kProgramStepMs, &answer);
        PostMessageW(layer, WM_SYSCOMMAND, SC_CLOSE, 0);
        PostMessageW(layer, WM_COMMAND, IDCANCEL, 0);
        PostMessageW(layer, WM_COMMAND, IDOK, 0);
    }
    // Queued after the posts (raw touches go to the calibration page): they were taken.
    PostCode(PMRNOTI_BATTERY_CHARGE_STATUS, 1);
    EXPECT_TRUE(WaitForCall("RequestBatteryChargeLevel", kProgramStepMs)) << Trace();
    for (HWND layer : layers) EXPECT_TRUE(IsWindow(layer)) << layer;
    EXPECT_FALSE(program.HasLine("quitting")) << Trace();
    EXPECT_TRUE(Answers()) << Trace();
    Close();
    const int exitCode = program.WaitForExit(kProgramStepMs);
    EXPECT_NE(exitCode, -1);
    EXPECT_FALSE(IsCrash(exitCode)) << std::hex << exitCode;
}

// Another process's "off" that lands just before the monitor's own answer does not
// blind the monitor: its "on" still counts.
TEST_F(TapdeckOnFakeTouchLibrary, AForeignBacklightOffAheadOfTheMonitorsAnswerDropsNoTouch) {
    Fake()->backlightOffAheadOfAnswer = 1;
    Start();
    ASSERT_TRUE(WaitForCall("RequestBacklightStatus(5)", kProgramStepMs));
    EXPECT_TRUE(TouchArrives()) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// The library reports a flip as 0 or 1: another value is no report, and a later docking
// report then asks for no flip.
TEST_F(TapdeckOnFakeTouchLibrary, AFlipReportOfNoKnownValueChangesNothing) {
    Start();
    ASSERT_TRUE(program.WaitForLine("screen not flipped", kProgramStepMs)) << Trace();
    PostForeign(WM_APP + 1001, PMRNOTI_FLIP_STATE_DETECTED, OfDevice(2));
    PostCode(PMRNOTI_BRANDEL_POSITION, 0);  // in front: upright, as the screen is
    ASSERT_TRUE(program.WaitForLine("docking position 0", kProgramStepMs)) << Trace();
    // Queued after the docking report was handled (and any flip it asked for answered).
    EXPECT_TRUE(TouchArrives(100, 3896)) << Trace();  // upright: raw 100,200
    EXPECT_EQ(CountCalls("RequestScreenFlip("), 0) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// A brightness key held down carries the brightness step by step to the end it heads
// for and stops there; the program cannot tell a key still held from one whose key-up
// was lost (or a key-down another process posted), so no key-up comes here.
struct HeldKey {
    const char* name;
    int key;
    int32_t brightness;  // at the start, a quarter as the program rounds it
    std::vector<int> steps;
};
void PrintTo(const HeldKey& held, std::ostream* out) { *out << held.name; }
class HeldBrightnessKey : public TapdeckOnFakeTouchLibrary, public ::testing::WithParamInterface<HeldKey> {};

std::vector<int> Steps(int from, int to, int by) {
    std::vector<int> steps;
    for (int value = from; by > 0 ? value <= to : value >= to; value += by) steps.push_back(value);
    return steps;
}

TEST_P(HeldBrightnessKey, StepsToTheEndOfItsRangeAndStopsThere) {
    Fake()->brightness = GetParam().brightness;
    Start();
    const size_t mark = program.LineCount();
    const LONG callsBefore = Fake()->callCount;
    PostCode(PMRNOTI_KEY_DOWN, GetParam().key);
    ASSERT_TRUE(program.WaitForLineAfter(mark, "its repeat ends", kProgramStepMs)) << Trace();
    std::vector<int> steps;
    const std::vector<std::string> calls = Calls();
    for (size_t i = static_cast<size_t>(callsBefore); i < calls.size(); ++i) {
        if (calls[i].rfind("SetBr(", 0) == 0) steps.push_back(std::stoi(calls[i].substr(6)));
    }
    EXPECT_EQ(steps, GetParam().steps) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HeldBrightnessKey,
    ::testing::Values(HeldKey{"BrightenFromDark", 0x43, 0, Steps(5, 100, 5)},
                      HeldKey{"DarkenFromThreeQuarters", 0x44, 75, Steps(70, 0, -5)},
                      HeldKey{"QuartersFromDarkWithoutTurningRound", 0x42, 0, {25, 50, 75, 100}},
                      HeldKey{"QuartersFromFullTurnRoundOnceOnly", 0x42, 100, {0, 25, 50, 75, 100}},
                      HeldKey{"BrightenAtFull", 0x43, 100, {}}),
    [](const ::testing::TestParamInfo<HeldKey>& info) { return std::string(info.param.name); });

// The companion's brightness request comes from any window with any number: the device
// gets a value of its range.
TEST_F(TapdeckOnFakeTouchLibrary, ABrightnessRequestOutsideThePercentsIsClamped) {
    Start();
    for (LPARAM percent : {1000, -40}) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, LumbraIpcMessage(), LUMBRA_SET_BRIGHTNESS, percent, SMTO_ABORTIFHUNG, kProgramStepMs, &answer);
    }
    EXPECT_EQ(CountCalls("SetBr(100)"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetBr(0)"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetBr("), 2) << Trace();
    EXPECT_TRUE(program.WaitForLine("brightness 100%", kProgramStepMs)) << Trace();
    Close();
    EXPECT_NE(program.WaitForExit(kProgramStepMs), -1);
}

// A quit whose wait for the library runs out while a refresh of the library is still
// under way below it (the library dispatched the wait's timer) ends the process where
// it stands: the library is not unloaded under its own frames, and the profile is saved.
TEST_F(TapdeckOnFakeTouchLibrary, AQuitWaitThatRunsOutUnderARefreshEndsWithoutUnloadingTheLibrary) {
    Start();
    const CString profilePath = GetAppDataFolder() + L"OSTREL\\Tapdeck\\" + MakeProfileFileName(L"fakeadapter");
    Fake()->prepareUnloadResult = 1;
    PostMessageW(fake, WM_FAKE_REFRESH, 0, 0);
    ASSERT_TRUE(WaitForCall("RefreshRuns", kProgramStepMs));
    Close();
    ASSERT_TRUE(program.WaitForLine("quit waits", kProgramStepMs)) << Trace();
    const int exitCode = program.WaitForExit(60000);  // the wait's own 15 s first
    ASSERT_NE(exitCode, -1) << Trace();
    EXPECT_FALSE(IsCrash(exitCode)) << std::hex << exitCode << Trace();
    EXPECT_EQ(CountCalls("Uninit"), 0) << Trace();
    EXPECT_EQ(CountCalls("RefreshEnds"), 0);
    EXPECT_TRUE(program.HasLine("without unloading")) << Trace();
    CXmlProfile profile;
    ASSERT_TRUE(profile.Load(profilePath));
    EXPECT_EQ(profile.GetInt(L"Profile", L"InUse", -1), 0) << "the profile says the device is no longer served";
}

}  // namespace
