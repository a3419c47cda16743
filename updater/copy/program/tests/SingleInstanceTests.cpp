#include <gtest/gtest.h>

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

}  // namespace
