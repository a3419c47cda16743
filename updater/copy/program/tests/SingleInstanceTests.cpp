#include <gtest/gtest.h>

#include "MessagePump.h"
#include "ProbeAnswerer.h"
#include "ProcessWindows.h"
#include "classlib/String.h"
#include "framework/app/UpdaterProcess.h"

using namespace wizet;

namespace {

// The copy manager beside this test, started with the arguments.
HANDLE StartCopyManager(const wchar_t* arguments) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString command(path);
    command = command.Left(command.ReverseFind(L'\\') + 1);
    command = L"\"" + command + L"QvAUCpyMng.exe\" " + arguments;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    std::wstring line(command.GetString());
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

HWND WaitForRunningInstance(UINT probe, DWORD limitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = FindPreviousInstance(probe)) return window;
        if (GetTickCount() - start > limitMs) return nullptr;
        Sleep(100);
    }
}

TEST(CopyManagerProgram, ASecondStartEndsAtOnceAndLeavesTheFirstRunning) {
    const UINT probe = RegisterWindowMessageA("Tapdeck_QVUPDATERCPY_ARE_YOU_ME");
    HANDLE first = StartCopyManager(L"");  // no prepared folder: it waits on its error page
    ASSERT_TRUE(first);
    HWND window = WaitForRunningInstance(probe, 30000);
    ASSERT_TRUE(window);

    HANDLE second = StartCopyManager(L"/automode:1");
    ASSERT_TRUE(second);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second, 30000));
    CloseHandle(second);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first, 0));
    EXPECT_EQ(window, FindPreviousInstance(probe));

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, 30000));
    CloseHandle(first);
}

// The window of that process that answers the probe; null while it has none.
HWND ProbeAnsweringWindowOf(HANDLE process, UINT probe) {
    for (HWND window : TopLevelWindowsOfProcess(GetProcessId(process))) {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(window, probe, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) && answer == probe) return window;
    }
    return nullptr;
}

// Another process of the session took the copy manager's single-instance name first and
// answers its probe, as any process could: the copy manager runs all the same, and a
// second start of it still ends at once, leaving the first.
TEST(CopyManagerProgram, ANameOrAnAnswerOfAnotherProcessKeepsNoUpdateFromRunning) {
    const UINT probe = RegisterWindowMessageA("Tapdeck_QVUPDATERCPY_ARE_YOU_ME");
    HANDLE name = CreateMutexA(nullptr, TRUE, "QVUPDATERCPY-153BEC7D-A7D0-4989-BC53-E8D4514C7B04");
    ASSERT_NE(nullptr, name);
    updtest::ProbeAnswerer impostor(probe, probe);
    ASSERT_TRUE(impostor.m_hWnd);

    HANDLE first = StartCopyManager(L"");
    ASSERT_TRUE(first);
    HWND window = nullptr;
    // The impostor answers meanwhile; the copy manager either shows its window or ends.
    ASSERT_TRUE(PumpUntil([&] {
        window = ProbeAnsweringWindowOf(first, probe);
        return window || WaitForSingleObject(first, 0) == WAIT_OBJECT_0;
    }, 30000));
    ASSERT_TRUE(window) << "the copy manager ended at its start";

    HANDLE second = StartCopyManager(L"/automode:1");
    ASSERT_TRUE(second);
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(second, 0) == WAIT_OBJECT_0; }, 30000));
    CloseHandle(second);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first, 0));

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(first, 0) == WAIT_OBJECT_0; }, 30000));
    CloseHandle(first);
    CloseHandle(name);
}

}  // namespace
