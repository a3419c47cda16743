// The program QvVerMng as the manager starts it, on simulated devices: what it tells
// every window on "Tapdeck FW Upadte Manager IPC Msg", and that it ends by itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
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

HANDLE StartUpdater(LPCWSTR arguments) {
    CString command;
    command.Format(L"\"%s\\QvVerMng.exe\" %s", TestProgramFolder().GetString(), arguments);
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Lets this thread's messages through until the process ends (true) or the deadline.
bool PumpUntilEnded(HANDLE process, DWORD deadlineMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < deadlineMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (MsgWaitForMultipleObjects(1, &process, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) return true;
    }
    return false;
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindVisibleWindowOf(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId || !IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

// The updater's visible window, once it shows one.
HWND WaitForVisibleWindow(HANDLE process, DWORD deadlineMs) {
    const DWORD start = GetTickCount();
    WindowSearch search = {GetProcessId(process), nullptr};
    while (!search.found && GetTickCount() - start < deadlineMs) {
        EnumWindows(FindVisibleWindowOf, reinterpret_cast<LPARAM>(&search));
        if (!search.found) PumpUntilEnded(process, 50);
    }
    return search.found;
}

// Runs the program and lets this thread's messages through until it ends.
bool RunUpdater(LPCWSTR arguments, DWORD* exitCode) {
    HANDLE process = StartUpdater(arguments);
    if (!process) return false;
    PROCESS_INFORMATION processInfo = {process, nullptr, 0, 0};
    const bool ended = PumpUntilEnded(process, 60000);
    // Broadcasts posted just before the end are still in the queue.
    for (int i = 0; i < 20; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    if (!ended) TerminateProcess(processInfo.hProcess, 1);
    GetExitCodeProcess(processInfo.hProcess, exitCode);
    CloseHandle(processInfo.hProcess);
    return ended;
}

TEST(QvVerMngProgram, AsksWindowsForNoElevation) {
    // The manager starts it without elevation; its manifest says that is what it needs.
    HMODULE program = LoadLibraryExW(TestProgramFolder() + L"\\QvVerMng.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(program);
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_TRUE(found);
    const auto* text = static_cast<const char*>(LockResource(LoadResource(program, found)));
    const std::string manifest(text, SizeofResource(program, found));
    FreeLibrary(program);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos);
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

TEST(QvVerMngProgram, ASecondStartBringsTheFirstForwardAndEnds) {
    ASSERT_TRUE(devicesim::SimDevice::UnplugEverything());
    // A device in its boot loader that never answers the version query: the first
    // instance shows its error page and waits for the user.
    devicesim::HidIdentity bootLoader = devicesim::MakerHidDevice(0xFFFF, 0x0C80, 0xFFCC, 64, 64, -1);
    std::string error;
    auto device = devicesim::SimDevice::Plug(bootLoader, &error);
    ASSERT_TRUE(device) << error;
    Listener listener;

    HANDLE first = StartUpdater(L"/se:COMMON");
    ASSERT_TRUE(first);
    const HWND shown = WaitForVisibleWindow(first, 60000);
    ASSERT_TRUE(shown);
    ShowWindow(shown, SW_MINIMIZE);

    HANDLE second = StartUpdater(L"/se:COMMON");
    ASSERT_TRUE(second);
    EXPECT_TRUE(PumpUntilEnded(second, 30000));
    DWORD secondExit = 1;
    GetExitCodeProcess(second, &secondExit);
    CloseHandle(second);
    EXPECT_EQ(secondExit, 0u);
    // The first one is restored and still runs.
    EXPECT_FALSE(IsIconic(shown));
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
    // Only the first one listed the device.
    EXPECT_EQ(std::count(g_heard.begin(), g_heard.end(), std::pair<WPARAM, LPARAM>{2000, 1}), 1);

    // Finish on the error page ends it.
    PostMessageW(shown, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(shown, 1006)));
    EXPECT_TRUE(PumpUntilEnded(first, 30000));
    CloseHandle(first);
}

}  // namespace
