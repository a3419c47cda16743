/*
 * Checks which window is picked from a list of candidates, and how a started program is found,
 * asked for its target and closed. The choice is tested on made-up window data alone. The fixture
 * gives the launching test a message-only window and a log file in a temporary folder. What the
 * stub does is then seen in two ways: its reports arrive in that window while the test pumps
 * messages, and its command line and received codes are read back from the log.
 */
#include "agent/TapdeckWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "MessagePump.h"
#include "StubTapdeck.h"
#include "TempFolder.h"
#include "agent/ManagerIpcCodes.h"
#include "classlib/Window.h"

namespace {

// Turns a number into a handle value without creating a window, so that a result can be matched to
// its candidate by number.
HWND Fake(INT_PTR n) { return reinterpret_cast<HWND>(n); }

TEST(ChooseTapdeckWindow, PrefersAnApplicationWindowThenTheMainProgramsLooks) {
    // The rows below vary this set: without WS_EX_TOOLWINDOW even the right title gives no match,
    // while WS_EX_NOACTIVATE and WS_EX_TOOLWINDOW with that title are enough.
    const DWORD tapdeckStyles = WS_EX_NOACTIVATE | WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
    const TapdeckWindowCandidate other{Fake(1), FALSE, L"IME", L"IME", 0};
    const struct {
        const char* name;
        std::vector<TapdeckWindowCandidate> windows;
        HWND expected;
    } cases[] = {
        {"none", {}, nullptr},
        {"nothing like it", {other}, nullptr},
        {"application window first", {{Fake(2), FALSE, L"x", L"c", WS_EX_APPWINDOW}, {Fake(3), TRUE, L"Main", L"c", 0}},
         Fake(3)},
        {"app-window style", {other, {Fake(2), FALSE, L"", L"c", WS_EX_APPWINDOW}}, Fake(2)},
        {"main program styles and title", {other, {Fake(4), FALSE, L"Tapdeck", L"c", tapdeckStyles}}, Fake(4)},
        {"styles without the title", {{Fake(4), FALSE, L"Other", L"c", tapdeckStyles}}, nullptr},
        {"the main program's dialog", {{Fake(4), FALSE, L"Tapdeck", L"c", WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW}},
         Fake(4)},
        {"no tool window", {{Fake(4), FALSE, L"Tapdeck", L"c", tapdeckStyles & ~WS_EX_TOOLWINDOW}}, nullptr},
        {"player class", {{Fake(5), FALSE, L"", L"CyberLink Universal Player Window Class", 0}}, Fake(5)},
        {"ATL class", {{Fake(6), FALSE, L"", L"ATL:00625558", 0}}, Fake(6)},
        {"file viewer title", {{Fake(7), FALSE, L"PalmoUIFilePlus", L"c", 0}}, Fake(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, ChooseTapdeckWindow(c.windows));
    }
}

// Receives the stub's reports.
class CReportWnd : public CWnd {
public:
    // Keeps the latest report only: a second one overwrites both the code and the sender.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == TapdeckIpcMessage()) {
            lastCode = wParam;
            lastSender = reinterpret_cast<HWND>(lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    WPARAM lastCode = 0;
    HWND lastSender = nullptr;
};

class TapdeckWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_reports.CreateMessageOnly());
        m_log = m_temp / L"stub.log";
        // Must be set before a launch, because a child process gets its environment when it is
        // created.
        SetEnvironmentVariableW(L"MANAGER_STUB_LOG", m_log);
        // A null value removes the variable, so a mode set outside the tests does not reach the
        // stub.
        SetEnvironmentVariableW(L"MANAGER_STUB_MODE", nullptr);
    }
    void TearDown() override {
        // Whatever a test left running ends here.
        for (HWND window : CollectTapdeckWindows()) {
            DWORD processId = 0;
            GetWindowThreadProcessId(window, &processId);
            if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId)) {
                // The search may also find a main program that the user has running; only windows
                // recorded by Launch have their process ended.
                if (m_started.count(window)) TerminateProcess(process, 0);
                CloseHandle(process);
            }
        }
        SetEnvironmentVariableW(L"MANAGER_STUB_LOG", nullptr);
    }
    // Starts the stub with the report window's handle, written as a decimal number, and records
    // the window so that TearDown can end its process.
    HWND Launch(int target) {
        CString parameters;
        parameters.Format(L"/device 0000 /hwnd:%d /target:%d /touchlcdparam:4",
                          static_cast<int>(reinterpret_cast<INT_PTR>(m_reports.GetSafeHwnd())), target);
        const HWND window = LaunchProcess(parameters, TestProgramFolder(), StubTapdeckPath());
        if (window) m_started[window] = true;
        return window;
    }

    CTempFolder m_temp;
    CString m_log;
    CReportWnd m_reports;
    std::map<HWND, bool> m_started;
};

TEST_F(TapdeckWindowsTest, AStartedProgramIsFoundAskedAndClosed) {
    const HWND window = Launch(103);
    ASSERT_NE(nullptr, window);
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    EXPECT_STREQ(L"Tapdeck", title);
    EXPECT_NE(std::string::npos, ReadStubLog(m_log).find("/device 0000 /hwnd:"));

    // Its start report names its window.
    ASSERT_TRUE(PumpUntil([&] { return m_reports.lastCode == TD_AGENT_DONE_INIT; }));
    EXPECT_EQ(window, m_reports.lastSender);

    const std::vector<HWND> windows = CollectTapdeckWindows();
    // Looks for its own window only, since other main programs may be running on the same machine.
    EXPECT_NE(windows.end(), std::find(windows.begin(), windows.end(), window));
    // Started with target 103, the stub answers 203; further down, a close for 4 spares it and a
    // close for 3 ends it.
    EXPECT_EQ(203, AskTapdeckTarget(window, m_reports.GetSafeHwnd()));

    CloseTapdecks(4, m_reports.GetSafeHwnd());  // another target: stays
    // What was posted to it comes before a marker posted after it: once the stub has
    // logged the marker, a close would have ended it.
    PostMessageW(window, TapdeckIpcMessage(), AGENT_TD_RU_TD, 4242);
    // 4242 is the lParam posted just above, which tells the marker's log entry from other codes.
    EXPECT_TRUE(PumpUntil([&] { return ReadStubLog(m_log).find("code 1000 4242") != std::string::npos; }));
    EXPECT_TRUE(IsWindow(window));
    CloseTapdecks(3, m_reports.GetSafeHwnd());
    // The window does not have to be gone when CloseTapdecks returns, so the test pumps messages
    // until it is.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
}

TEST_F(TapdeckWindowsTest, AProgramThatIsGoneOrMissingGivesNothing) {
    EXPECT_EQ(nullptr, LaunchProcess(L"", TestProgramFolder(), TestProgramFolder() + L"\\no_such_program.exe"));
    // Zero stands for no answer here, as the handle is a made-up number.
    EXPECT_EQ(0, AskTapdeckTarget(Fake(0x7FFF0), m_reports.GetSafeHwnd()));
}

}  // namespace
