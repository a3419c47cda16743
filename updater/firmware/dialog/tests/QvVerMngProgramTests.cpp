// The program QvVerMng as the manager starts it, on simulated devices: what it tells
// every window on "Tapdeck FW Upadte Manager IPC Msg", and that it ends by itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "classlib/String.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace {

std::vector<std::pair<WPARAM, LPARAM>> g_heard;
UINT g_fwMessage = 0;

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_fwMessage && g_fwMessage != 0) {
        g_heard.push_back({wParam, lParam});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A top-level window of the manager's kind: it hears the updater's broadcasts.
class Listener {
public:
    Listener() {
        g_fwMessage = RegisterWindowMessageW(L"Tapdeck FW Upadte Manager IPC Msg");
        g_heard.clear();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ListenerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FwBroadcastListener";
        RegisterClassW(&wc);
        m_window = CreateWindowW(wc.lpszClassName, L"listener", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    }
    ~Listener() { DestroyWindow(m_window); }

private:
    HWND m_window = nullptr;
};

// Runs the program and lets this thread's messages through until it ends.
bool RunUpdater(LPCWSTR arguments, DWORD* exitCode) {
    CString command;
    command.Format(L"\"%s\\QvVerMng.exe\" %s", TestProgramFolder().GetString(), arguments);
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    const DWORD start = GetTickCount();
    bool ended = false;
    while (GetTickCount() - start < 60000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
    }
    // Broadcasts posted just before the end are still in the queue.
    for (int i = 0; i < 20; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    if (!ended) TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, exitCode);
    CloseHandle(process.hProcess);
    return ended;
}

TEST(QvVerMngProgram, WithoutDevicesSaysSoAndEndsUnseen) {
    ASSERT_TRUE(devicesim::SimDevice::UnplugEverything());
    Listener listener;
    DWORD exitCode = 1;
    ASSERT_TRUE(RunUpdater(L"/se:COMMON /lang:ENG", &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(g_heard, (std::vector<std::pair<WPARAM, LPARAM>>{{2000, 0}, {1002, 0}}));
}

TEST(QvVerMngProgram, ListsTheDeviceChecksItAndEnds) {
    std::string error;
    auto controller = devicesim::SimDevice::Plug(devicesim::SecondGenTouchController(0x3480, 0x0120), &error);
    ASSERT_TRUE(controller) << error;
    Listener listener;
    DWORD exitCode = 1;
    ASSERT_TRUE(RunUpdater(L"/se:COMMON /lang:ENG", &exitCode));
    EXPECT_EQ(exitCode, 0u);
    // Listed, checked (the check cannot be answered yet), and the check is over.
    ASSERT_EQ(g_heard.size(), 3u);
    EXPECT_EQ(g_heard[0], (std::pair<WPARAM, LPARAM>{2000, 1}));
    EXPECT_EQ(g_heard[1], (std::pair<WPARAM, LPARAM>{2003, 0}));
    EXPECT_EQ(g_heard[2], (std::pair<WPARAM, LPARAM>{1002, 0}));
}

}  // namespace
