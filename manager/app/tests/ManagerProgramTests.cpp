// The manager program as a whole, started as its own process (in the product tests'
// own Wine prefix): single instance, quitting on request, starting a main program for
// a plugged touch monitor, watch and wait requests, a manual update check, the
// first-run actions and the touch interface's codes. The programs it starts are stand-ins
// (the test's main program copied as "Tapdeck.exe", "QvVerMng.exe" and
// "QvAUDnldMng.exe") in a folder the App Paths entry names; they write what they
// were given into one log.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MessagePump.h"
#include "ProcessWindows.h"
#include "SimTouchMonitor.h"
#include "StubTapdeck.h"
#include "TempFolder.h"
#include "agent/ManagerIpcCodes.h"
#include "app/ManagerMessages.h"
#include "dialogs/ManagerModelessDialog.h"
#include "files/ManagerFolders.h"
#include "language/ManagerLanguages.h"
#include "registry/RegistryHelpers.h"
#include "schedule/UpdateSchedule.h"
#include "touchapi/PmrTouchTypes.h"

namespace {

CString ProgramFolder() { return TestProgramFolder(); }

std::string ReadLog(LPCWSTR path) { return ReadStubLog(path); }

std::string Narrow(const CString& text) { return std::string(CStringA(text).GetString()); }

BOOL CALLBACK CollectTopLevelWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Ends every process of the program file that shows a top-level window.
void EndProcessesOfProgram(const CString& program) {
    std::vector<HWND> windows;
    EnumWindows(&CollectTopLevelWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                     processId);
        if (!process) continue;
        wchar_t path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process, 0, path, &size) && program.CompareNoCase(path) == 0 &&
            TerminateProcess(process, 1))
            WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

class ManagerProgramTest : public testing::Test {
protected:
    void SetUp() override {
        for (LPCWSTR name : {L"Tapdeck.exe", L"QvVerMng.exe", L"QvAUDnldMng.exe"})
            ASSERT_TRUE(CopyFileW(ProgramFolder() + L"\\manager_stub_tapdeck.exe", m_install / name, FALSE));
        m_log = m_install / L"log.txt";
        SetEnvironmentVariableW(L"MANAGER_STUB_LOG", m_log);
        SetEnvironmentVariableW(L"MANAGER_STUB_MODE", nullptr);

        m_oldProgramFolder = ReadMainProgramFolder();
        SetAppPath(m_install.Path());
        // A known user: no first run, old profiles handled, no update waiting or skipped.
        WriteRegDword(kTapdeckRegKey, L"FirstRun", 0);
        WriteRegDword(kTapdeckRegKey, L"NLApplied", 2);
        WriteRegDword(kTapdeckRegKey, L"AUM", 0);
        WriteRegDword(kTapdeckRegKey, L"SKIPAU", 0);
        // A new user: no folder of the product's yet, so no profile: every model enabled,
        // nothing chosen.
        CTempFolder::RemoveTree(GetManagerUserFolder());
    }
    void TearDown() override {
        QuitManager();
        // Stand-in main programs that a fault left running (a close they refused) would
        // count as running for the next test's manager.
        EndProcessesOfProgram(m_install / L"Tapdeck.exe");
        SetAppPath(m_oldProgramFolder);
        SetEnvironmentVariableW(L"MANAGER_STUB_LOG", nullptr);
    }

    static void SetAppPath(const CString& folder) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kTapdeckAppPathsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        if (folder.IsEmpty()) RegDeleteValueW(key, L"Path");
        else RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.GetString()),
                            static_cast<DWORD>((folder.GetLength() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    static CString ManagerPath() { return ProgramFolder() + L"\\Tapdeck Manager.exe"; }

    class CManagerProcess : public CChildProcess {
    public:
        bool Start(const CString& path) {
            m_started = StartProgram(path);
            return m_started;
        }
        bool IsRunningOrUnstarted() const { return m_started && IsRunning(); }

    private:
        bool m_started = false;
    };
    static void SendTo(const CManagerProcess& manager, UINT message, WPARAM wParam, LPARAM lParam) {
        for (HWND window : TopLevelWindowsOfProcess(manager.Id())) {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
        }
    }
    static bool Quit(CManagerProcess& manager) {
        if (!manager.IsRunningOrUnstarted()) return true;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 30000) {
            SendTo(manager, TapdeckIpcMessage(), TD_AGENT_CLOSE_MANAGER, 0);
            if (manager.WaitForEnd(500)) return true;
        }
        return false;
    }

    HWND ManagerDialog() const { return ManagerDialogOfProcess(m_manager.Id()); }
    // The stand-in main program's window titled "Tapdeck", once it shows it; null when none came.
    static HWND MainProgramWindow(const CChildProcess& program) {
        HWND window = nullptr;
        PumpUntil([&] {
            for (HWND w : TopLevelWindowsOfProcess(program.Id())) {
                wchar_t title[32] = {};
                GetWindowTextW(w, title, 32);
                if (wcscmp(title, L"Tapdeck") == 0) window = w;
            }
            return window != nullptr;
        });
        return window;
    }
    bool StartManager() {
        if (!m_manager.Start(m_managerPath)) return false;
        return PumpUntil([&] { return ManagerDialog() != nullptr; }, 30000);
    }
    // What other programs send the manager reaches it through its tray window.
    void SendToManager(UINT message, WPARAM wParam, LPARAM lParam) { SendTo(m_manager, message, wParam, lParam); }
    bool QuitManager() { return Quit(m_manager); }
    bool LogContains(const std::string& text, DWORD timeoutMs = 30000) {
        return PumpUntil([&] { return ReadLog(m_log).find(text) != std::string::npos; }, timeoutMs);
    }


    CTempFolder m_install;
    CString m_managerPath = ManagerPath();
    CString m_log;
    CString m_oldProgramFolder;
    CManagerProcess m_manager;
};

TEST_F(ManagerProgramTest, ASecondManagerEndsAndTheFirstQuitsWhenAMainProgramAsks) {
    ASSERT_TRUE(StartManager());
    CChildProcess second;
    ASSERT_TRUE(second.StartProgram(ManagerPath()));
    EXPECT_TRUE(second.WaitForEnd(20000));
    EXPECT_TRUE(m_manager.IsRunning());

    // The first start of a new user chose a language and stored it.
    const auto languageStored = [] {
        CXmlProfile profile;
        profile.Load(GetManagerUserFolder() + L"\\Tapdeck.xml");
        return !profile.GetString(kOptionSection, L"Lang", L"").IsEmpty();
    };
    EXPECT_TRUE(PumpUntil(languageStored, 15000));

    EXPECT_TRUE(QuitManager());
}

TEST_F(ManagerProgramTest, APluggedMonitorGetsItsMainProgramWhichEndsWithTheManager) {
    SetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN", L"Local\\PalmoraManagerTestAddOn");
    ASSERT_TRUE(addonapi_standin::AddOnApiStandin::Install());
    addonapi_standin::AddOnApiStandin addOn;
    std::string error;
    auto monitor = touchmonitor::SimTouchMonitor::Plug({}, addOn, &error);
    ASSERT_NE(monitor, nullptr) << error;
    touchmonitor::PublishTopology({monitor.get()});

    ASSERT_TRUE(StartManager());
    // One main program for the monitor (type 110: target 109), told the manager's
    // window and the default touch-LCD parameter (Return Focus 1 s).
    ASSERT_TRUE(LogContains("Tapdeck.exe: /device 0000 /hwnd:")) << ReadLog(m_log);
    EXPECT_TRUE(LogContains("/target:109 /touchlcdparam:4")) << ReadLog(m_log);

    // Quitting asks it to quit as well.
    EXPECT_TRUE(QuitManager());
    EXPECT_TRUE(LogContains("Tapdeck.exe: code 1001", 10000)) << ReadLog(m_log);
    // Only one was started: the running one was counted at every later refresh.
    const std::string log = ReadLog(m_log);
    EXPECT_EQ(log.find("/device 0000"), log.rfind("/device 0000")) << log;

    monitor.reset();
    wirelet_standin::SetTopology(L"");
    SetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN", nullptr);
}

// A main program that asked to be watched on its way out and stopped taking messages
// there is ended when the watch's time is up.
TEST_F(ManagerProgramTest, AMainProgramStuckOnItsWayOutIsEndedFiveSecondsAfterItAskedToBeWatched) {
    ASSERT_TRUE(StartManager());
    const HWND dialog = ManagerDialog();
    SetEnvironmentVariableW(L"MANAGER_STUB_MODE", L"stuck");
    CChildProcess tapdeck;
    const std::wstring arguments = L"/device 0000 /hwnd:" + std::to_wstring(reinterpret_cast<INT_PTR>(dialog));
    ASSERT_TRUE(tapdeck.StartProgram(m_install / L"Tapdeck.exe", arguments.c_str()));
    const HWND window = MainProgramWindow(tapdeck);
    ASSERT_NE(nullptr, window);

    // Closed as the manager closes it: it asks to be watched, then hangs.
    const DWORD asked = GetTickCount();
    PostMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(dialog));
    ASSERT_TRUE(LogContains("Tapdeck.exe: quits on the close of")) << ReadLog(m_log);
    ASSERT_TRUE(tapdeck.WaitForEnd(30000));
    EXPECT_GE(GetTickCount() - asked, 4000u);
    EXPECT_EQ(0xFFFFFFFFu, tapdeck.ExitCode());
}

TEST_F(ManagerProgramTest, AnExitDuringTheWaitForAWindowThatStaysEndsTheManagerAndANewOneStarts) {
    // A window of this test that never goes, given with the wait-and-refresh request.
    const HWND staying =
        CreateWindowExW(0, L"STATIC", L"staying", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, staying);
    ASSERT_TRUE(StartManager());
    // Posted: the manager answers only when its wait ends, at the earliest its 10 s
    // after this.
    const DWORD posted = GetTickCount();
    for (HWND window : TopLevelWindowsOfProcess(m_manager.Id()))
        PostMessageW(window, TapdeckIpcMessage(), TD_AGENT_WAIT_AND_REFRESH, reinterpret_cast<LPARAM>(staying));
    PumpUntil([] { return false; }, 500);

    ASSERT_TRUE(QuitManager());
    EXPECT_LT(GetTickCount() - posted, 10000u);  // the Exit, not the end of the wait, ended it
    // The single-instance mutex went with it.
    CManagerProcess next;
    ASSERT_TRUE(next.Start(m_managerPath));
    EXPECT_FALSE(next.WaitForEnd(3000));
    EXPECT_TRUE(Quit(next));
    DestroyWindow(staying);
}

TEST_F(ManagerProgramTest, AManualCheckStartsTheFirmwareUpdaterAndItsReportTheDownloadManager) {
    ASSERT_TRUE(StartManager());
    PostMessageW(ManagerDialog(), kOptionsRequestMessage, kOptionsRequestCheckNow, 0);
    const std::string se = Narrow(GetSeName(ReadRegDword(HKEY_LOCAL_MACHINE, kTapdeckRegKey, L"SE", 0)));
    ASSERT_TRUE(LogContains("QvVerMng.exe: /se:" + se + "\n")) << ReadLog(m_log);

    SendToManager(RegisterWindowMessageW(kFwUpdateManagerMessageName), FW_CHECK_DONE, 0);
    const LPCWSTR language = GetInstallerLanguageName(ReadRegDword(HKEY_LOCAL_MACHINE, kTapdeckRegKey, L"LANG", 100));
    const std::string expected = "QvAUDnldMng.exe: /se:" + se + " /lang:" + Narrow(language ? language : L"ENG") +
                                 " /automode:0 /quorra:0";
    EXPECT_TRUE(LogContains(expected)) << ReadLog(m_log);
}

// What the manager broadcasts on the updaters' message, as any top-level window sees it.
class UpdaterMessageListener {
public:
    UpdaterMessageListener() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &UpdaterMessageListener::Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ManagerTestUpdaterListener";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                   nullptr, windowClass.hInstance, nullptr);
        s_heard.clear();
    }
    ~UpdaterMessageListener() { DestroyWindow(m_window); }
    // The (code, value) pairs heard so far.
    static std::vector<std::pair<WPARAM, LPARAM>> s_heard;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == RegisterWindowMessageW(kAutoUpdateMessageName)) s_heard.emplace_back(wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND m_window;
};
std::vector<std::pair<WPARAM, LPARAM>> UpdaterMessageListener::s_heard;

// The answer to the manager's update balloon goes to the updaters, once; another
// process cannot make the manager announce an answer, nor start its timers.
TEST_F(ManagerProgramTest, OnlyItsUpdateBalloonAnswersTheUpdatersAndNoOtherProcessStartsItsTimers) {
    WriteRegDword(kTapdeckRegKey, L"CHKVER", 1);  // automatic checks on: timer 1999 starts the firmware updater
    UpdaterMessageListener listener;
    ASSERT_TRUE(StartManager());
    const UINT updateMessage = RegisterWindowMessageW(kAutoUpdateMessageName);
    // A balloon result posted by another process, and a request for the version-check
    // timer (1999) to fire at once.
    PostMessageW(ManagerDialog(), 0x809C, 1, 0);
    PostMessageW(ManagerDialog(), 0x8640, 1999, 10);
    EXPECT_FALSE(LogContains("QvVerMng.exe", 2000)) << ReadLog(m_log);
    EXPECT_TRUE(UpdaterMessageListener::s_heard.empty());

    // The update balloon (code 1000), clicked: the shell tells the tray window.
    SendToManager(updateMessage, 1000, 0);
    const auto click = [&] { SendToManager(0x83E8, 129, NIN_BALLOONUSERCLICK); };
    click();
    ASSERT_TRUE(PumpUntil([] { return !UpdaterMessageListener::s_heard.empty(); }, 5000));
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{1001, 1}), UpdaterMessageListener::s_heard[0]);
    click();  // no balloon stands any more
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(1u, UpdaterMessageListener::s_heard.size());
}

// Every user's first start after an installation runs the first-run actions (the
// installation's mark is the machine's, and each user's manager notes the
// installation it started after), and keeps the item lists the user made: a repair or
// an upgrade runs the installer again. Only the user's own first-run flag starts the
// main program anew with its default lists.
TEST_F(ManagerProgramTest, AnInstallationKeepsEveryUsersItemListsAndOnlyTheUsersOwnFlagClearsThem) {
    const LPCWSTR itemList = L"SOFTWARE\\OSTREL\\PalmoUI_0000\\DesktopItemList";
    HKEY machine = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kTapdeckRegKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &machine, nullptr));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kTapdeckRegKey, L"FirstRunDone");
    ASSERT_TRUE(WriteRegDword(itemList, L"Kept", 1));
    const auto startAndQuit = [&] {
        ASSERT_TRUE(StartManager());  // its start-up is over before it takes the quit
        ASSERT_TRUE(QuitManager());
    };
    // A user who has not started since the installation, then since a repair.
    for (const DWORD installation : {DWORD{1712345678}, DWORD{1712349999}}) {
        RegSetValueExW(machine, L"FirstRun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&installation),
                       sizeof installation);
        startAndQuit();
        EXPECT_EQ(installation, ReadRegDword(HKEY_CURRENT_USER, kTapdeckRegKey, L"FirstRunDone", 0));
        EXPECT_TRUE(HasUserRegKey(itemList)) << installation;
    }
    ASSERT_TRUE(WriteRegDword(kTapdeckRegKey, L"FirstRun", 1));
    startAndQuit();
    EXPECT_FALSE(HasUserRegKey(itemList));
    EXPECT_EQ(0u, ReadRegDword(HKEY_CURRENT_USER, kTapdeckRegKey, L"FirstRun", 1));
    RegDeleteValueW(machine, L"FirstRun");
    RegCloseKey(machine);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\OSTREL\\PalmoUI_0000");
}

// A copy of the manager beside a touch interface of the test's making.
class ManagerWithFakeTouchTest : public ManagerProgramTest {
protected:
    void SetUp() override {
        ManagerProgramTest::SetUp();
        ASSERT_TRUE(CopyFileW(ManagerProgramTest::ManagerPath(), m_copy / L"Tapdeck Manager.exe", FALSE));
        ASSERT_TRUE(CopyFileW(ProgramFolder() + L"\\manager_fake_touch\\PalmoraTouchApi.dll",
                              m_copy / L"PalmoraTouchApi.dll", FALSE));
        m_managerPath = m_copy / L"Tapdeck Manager.exe";
    }
    void TearDown() override {
        ManagerProgramTest::TearDown();
        SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_DEVICES", nullptr);
        SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_VETO", nullptr);
        SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_INIT_WAIT_MS", nullptr);
    }
    size_t Count(const std::string& text) {
        const std::string log = ReadLog(m_log);
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    CTempFolder m_copy;
};

TEST_F(ManagerWithFakeTouchTest, AQuitWaitsUntilTheTouchInterfaceMayBeUnloaded) {
    SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_VETO", L"1");
    ASSERT_TRUE(StartManager());
    ASSERT_TRUE(LogContains("PalmoraTouchApi.dll: init"));
    SendToManager(TapdeckIpcMessage(), TD_AGENT_CLOSE_MANAGER, 0);
    ASSERT_TRUE(LogContains("PalmoraTouchApi.dll: prepare unload", 5000));
    EXPECT_FALSE(m_manager.WaitForEnd(500));  // a refresh still runs

    // The interface's "safe to unload" ends the manager once the interface, asked
    // again, agrees.
    ASSERT_TRUE(m_manager.WaitForEnd(15000));
    const std::string log = ReadLog(m_log);
    EXPECT_LT(log.find("safe to unload"), log.rfind("prepare unload")) << log;
    EXPECT_LT(log.rfind("prepare unload"), log.find("PalmoraTouchApi.dll: uninit")) << log;
    EXPECT_EQ(2u, Count("prepare unload")) << log;
}

// Code 5 of the touch interface ends the manager, and with it every main program:
// another program's, sent or posted, ends nothing, neither before a quit nor while
// the quit waits for the interface's own.
TEST_F(ManagerWithFakeTouchTest, ASafeToUnloadOfAnotherProgramEndsNeitherTheManagerNorItsMainPrograms) {
    SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_DEVICES", L"103");
    SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_VETO", L"1");
    // The interface's refresh ends when the test says so, also when the test stops early.
    struct RefreshEnd {
        RefreshEnd() : name(L"Local\\ManagerTestRefreshEnd" + std::to_wstring(GetCurrentProcessId())) {
            event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
            SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_REFRESH_END", name.c_str());
        }
        ~RefreshEnd() {
            SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_REFRESH_END", nullptr);
            SetEvent(event);
            CloseHandle(event);
        }
        std::wstring name;
        HANDLE event;
    } refreshEnd;
    ASSERT_NE(nullptr, refreshEnd.event);
    ASSERT_TRUE(StartManager());
    // The main program has started: the agent asks it nothing more by itself.
    ASSERT_TRUE(LogContains("Tapdeck.exe: /device 0000 /hwnd:")) << ReadLog(m_log);
    const HWND dialog = ManagerDialog();
    const auto forgeSafeToUnload = [&] {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(dialog, WM_MGR_TOUCH_CLIENT, PMRNOTI_SAFE_TO_UNLOAD_API, 0, SMTO_ABORTIFHUNG, 5000, &answer);
        PostMessageW(dialog, WM_MGR_TOUCH_CLIENT, PMRNOTI_SAFE_TO_UNLOAD_API, 0);
    };

    // No quit: the manager goes on, and takes the next code of the queue (a device
    // change: its agent asks the main program which monitor it runs for).
    const size_t asked = Count("Tapdeck.exe: code 1000");
    forgeSafeToUnload();
    PostMessageW(dialog, WM_MGR_TOUCH_CLIENT, PMRNOTI_DEVICELIST_CHANGED, 0);
    EXPECT_TRUE(PumpUntil([&] { return Count("Tapdeck.exe: code 1000") > asked; }, 30000)) << ReadLog(m_log);
    const auto expectNothingEnded = [&] {
        EXPECT_TRUE(m_manager.IsRunning());
        const std::string log = ReadLog(m_log);
        EXPECT_EQ(std::string::npos, log.find("PalmoraTouchApi.dll: uninit")) << log;
        EXPECT_EQ(std::string::npos, log.find("Tapdeck.exe: code 1001")) << log;
    };
    expectNothingEnded();

    // A quit that waits for the interface: the manager asks it again, and waits on.
    SendToManager(TapdeckIpcMessage(), TD_AGENT_CLOSE_MANAGER, 0);
    ASSERT_TRUE(LogContains("PalmoraTouchApi.dll: prepare unload", 5000)) << ReadLog(m_log);
    forgeSafeToUnload();
    EXPECT_TRUE(PumpUntil([&] { return Count("prepare unload") == 2; }, 30000)) << ReadLog(m_log);
    expectNothingEnded();

    // The interface's own code ends the quit, and the main program with it.
    SetEvent(refreshEnd.event);
    ASSERT_TRUE(m_manager.WaitForEnd(15000));
    EXPECT_TRUE(LogContains("Tapdeck.exe: quits on the close of", 10000)) << ReadLog(m_log);
    const std::string log = ReadLog(m_log);
    EXPECT_LT(log.find("safe to unload"), log.find("PalmoraTouchApi.dll: uninit")) << log;
}

// A watch request from any program names a main program at work: it is asked when
// the time is up, answers, and is left running.
TEST_F(ManagerWithFakeTouchTest, AMainProgramThatStillAnswersIsNotEndedWhoeverAskedToWatchIt) {
    CChildProcess tapdeck;
    ASSERT_TRUE(tapdeck.StartProgram(m_install / L"Tapdeck.exe", L"/device 0000"));
    const HWND window = MainProgramWindow(tapdeck);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(StartManager());
    // The touch start's refresh asks every main program once; nothing asks again unless
    // the watch does.
    ASSERT_TRUE(LogContains("Tapdeck.exe: code 1000")) << ReadLog(m_log);
    const size_t asked = Count("Tapdeck.exe: code 1000");

    SendToManager(TapdeckIpcMessage(), TD_AGENT_WATCH_ME, reinterpret_cast<LPARAM>(window));
    ASSERT_TRUE(PumpUntil([&] { return Count("Tapdeck.exe: code 1000") > asked; }, 30000)) << ReadLog(m_log);
    // Once the manager has served a message after that question, its decision is made.
    SendToManager(WM_NULL, 0, 0);
    EXPECT_TRUE(tapdeck.IsRunning());
}

// A stream of watch requests naming one main program makes one watch: when its time is
// up the program is asked once, not once per request. A request naming another main
// program, sent once that question came, is asked five seconds later, when every watch
// of the stream would have asked long before.
TEST_F(ManagerWithFakeTouchTest, AStreamOfWatchRequestsNamingOneMainProgramAsksItOnce) {
    ASSERT_TRUE(CopyFileW(m_install / L"Tapdeck.exe", m_install / L"Second.exe", FALSE));
    CChildProcess tapdeck, second;
    ASSERT_TRUE(tapdeck.StartProgram(m_install / L"Tapdeck.exe", L"/device 0000"));
    ASSERT_TRUE(second.StartProgram(m_install / L"Second.exe", L"/device 0001"));
    const HWND window = MainProgramWindow(tapdeck), other = MainProgramWindow(second);
    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, other);
    ASSERT_TRUE(StartManager());
    // The touch start's refresh asks every main program once.
    ASSERT_TRUE(LogContains("Tapdeck.exe: code 1000")) << ReadLog(m_log);
    ASSERT_TRUE(LogContains("Second.exe: code 1000")) << ReadLog(m_log);
    const size_t asked = Count("Tapdeck.exe: code 1000"), otherAsked = Count("Second.exe: code 1000");

    for (int i = 0; i < 20; ++i) SendToManager(TapdeckIpcMessage(), TD_AGENT_WATCH_ME, reinterpret_cast<LPARAM>(window));
    ASSERT_TRUE(PumpUntil([&] { return Count("Tapdeck.exe: code 1000") > asked; }, 30000)) << ReadLog(m_log);
    SendToManager(TapdeckIpcMessage(), TD_AGENT_WATCH_ME, reinterpret_cast<LPARAM>(other));
    ASSERT_TRUE(PumpUntil([&] { return Count("Second.exe: code 1000") > otherAsked; }, 30000)) << ReadLog(m_log);
    EXPECT_EQ(asked + 1, Count("Tapdeck.exe: code 1000")) << ReadLog(m_log);
    EXPECT_TRUE(tapdeck.IsRunning());
    EXPECT_TRUE(second.IsRunning());
}

TEST_F(ManagerWithFakeTouchTest, AQuitWhileTheTouchInterfaceStartsUnloadsItOnlyAfterItsInitReturns) {
    SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_INIT_WAIT_MS", L"4000");
    ASSERT_TRUE(StartManager());
    ASSERT_TRUE(LogContains("PalmoraTouchApi.dll: init"));
    SendToManager(TapdeckIpcMessage(), TD_AGENT_CLOSE_MANAGER, 0);
    ASSERT_TRUE(m_manager.WaitForEnd(15000));
    EXPECT_LT(m_manager.ExitCode(), 0xC0000000u) << std::hex << m_manager.ExitCode();
    const std::string log = ReadLog(m_log);
    EXPECT_LT(log.find("PalmoraTouchApi.dll: uninit"), log.find("init returns")) << log;
}

// Windows closed by another program (a task list, a closing installer) end the
// manager's dialog without its Exit: the manager still shuts down in order, while
// the program is whole, and ends without a fault.
TEST_F(ManagerWithFakeTouchTest, AManagerWhoseWindowsAreClosedFromOutsideShutsDownInOrder) {
    SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_DEVICES", L"103");
    ASSERT_TRUE(StartManager());
    ASSERT_TRUE(LogContains("Tapdeck.exe: /device 0000 /hwnd:")) << ReadLog(m_log);

    for (HWND window : TopLevelWindowsOfProcess(m_manager.Id())) PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(m_manager.WaitForEnd(15000));
    EXPECT_LT(m_manager.ExitCode(), 0xC0000000u) << std::hex << m_manager.ExitCode();
    EXPECT_EQ(1u, Count("PalmoraTouchApi.dll: uninit")) << ReadLog(m_log);
    // The main program takes the close: it names the window it was started with.
    const std::string log = ReadLog(m_log);
    const size_t at = log.find("/hwnd:") + 6;
    const std::string manager = log.substr(at, log.find_first_not_of("0123456789", at) - at);
    EXPECT_TRUE(LogContains("Tapdeck.exe: quits on the close of " + manager + "\n", 10000)) << ReadLog(m_log);
}

// Destroy notices are the system's to send: posted by another program to any window of
// the manager's (its dialog, its tray and hidden windows, its message-only ones), they
// end nothing. The manager goes on serving its main program, and its Exit still
// quits it in order, with its own code.
TEST_F(ManagerWithFakeTouchTest, DestroyNoticesPostedToItsWindowsEndNothing) {
    SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_DEVICES", L"103");
    ASSERT_TRUE(StartManager());
    ASSERT_TRUE(LogContains("Tapdeck.exe: /device 0000 /hwnd:")) << ReadLog(m_log);
    const HWND dialog = ManagerDialog();
    std::vector<HWND> windows = TopLevelWindowsOfProcess(m_manager.Id());
    const std::vector<HWND> helpers = MessageOnlyWindowsOfProcess(m_manager.Id());
    windows.insert(windows.end(), helpers.begin(), helpers.end());
    windows.push_back(dialog);
    for (const UINT notice : {UINT{WM_DESTROY}, UINT{WM_NCDESTROY}})
        for (HWND window : windows) PostMessageW(window, notice, 0, 0);

    // Behind the notices, a device change: the dialog's agent asks the main program
    // which monitor it runs for.
    const size_t asked = Count("Tapdeck.exe: code 1000");
    PostMessageW(dialog, WM_MGR_TOUCH_CLIENT, PMRNOTI_DEVICELIST_CHANGED, 0);
    EXPECT_TRUE(PumpUntil([&] { return Count("Tapdeck.exe: code 1000") > asked; }, 30000)) << ReadLog(m_log);
    ASSERT_TRUE(m_manager.IsRunning());
    for (HWND window : windows) EXPECT_TRUE(IsWindow(window));
    // Nothing of a shut-down: the interface stays loaded, the main program is not closed.
    EXPECT_EQ(0u, Count("PalmoraTouchApi.dll: uninit")) << ReadLog(m_log);
    EXPECT_EQ(0u, Count("Tapdeck.exe: code 1001")) << ReadLog(m_log);

    // Its Exit, through the tray window as other programs ask for it.
    ASSERT_TRUE(QuitManager());
    EXPECT_EQ(0u, m_manager.ExitCode());
    EXPECT_EQ(1u, Count("PalmoraTouchApi.dll: prepare unload")) << ReadLog(m_log);
    EXPECT_EQ(1u, Count("PalmoraTouchApi.dll: uninit")) << ReadLog(m_log);
    EXPECT_TRUE(LogContains("Tapdeck.exe: code 1001", 10000)) << ReadLog(m_log);
}

TEST_F(ManagerWithFakeTouchTest, TwoMonitorsOfOneModelGetTwoMainProgramsInTurn) {
    SetEnvironmentVariableW(L"MANAGER_FAKE_TOUCH_DEVICES", L"103,103,114");
    ASSERT_TRUE(StartManager());
    ASSERT_TRUE(LogContains("Tapdeck.exe: /device 0001 /hwnd:")) << ReadLog(m_log);
    std::string log = ReadLog(m_log);
    EXPECT_LT(log.find("Tapdeck.exe: /device 0000 /hwnd:"), log.find("Tapdeck.exe: /device 0001 /hwnd:")) << log;
    EXPECT_EQ(2u, Count("/target:102 /touchlcdparam:4")) << log;  // type 114 is no monitor of ours

    EXPECT_TRUE(QuitManager());
    EXPECT_TRUE(PumpUntil([&] { return Count("Tapdeck.exe: code 1001") == 2; })) << ReadLog(m_log);
    EXPECT_EQ(2u, Count("Tapdeck.exe: /device ")) << ReadLog(m_log);
}

}  // namespace
