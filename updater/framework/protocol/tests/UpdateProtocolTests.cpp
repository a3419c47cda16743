#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "framework/protocol/UpdateProtocol.h"

namespace {

using namespace updprotocol;

CString TestKey() {
    CString key;
    key.Format(L"Software\\PalmoraTests\\UpdateProtocol-%lu", GetCurrentProcessId());
    return key;
}

struct KeyScope {
    ~KeyScope() { RegDeleteTreeW(HKEY_CURRENT_USER, TestKey()); }
};

TEST(UpdateProtocol, FlagsThatAnInstallationWrites) {
    struct Case {
        InstallFlags flags;
        DWORD dnld, copy, quorra, skip, wait;
    };
    const Case cases[] = {
        {{false, false, false, false}, 0, 0, 0, 0, 0},
        {{true, false, false, true}, 1, 0, 0, 1, 1},
        {{false, true, true, false}, 0, 1, 1, 1, 0},
        {{false, false, false, true}, 0, 0, 0, 0, 1},  // no self-update: no SKIPAU
    };
    for (const auto& c : cases) {
        KeyScope scope;
        ASSERT_TRUE(WriteInstallFlags(HKEY_CURRENT_USER, TestKey(), c.flags));
        EXPECT_EQ(c.dnld, ReadFlag(HKEY_CURRENT_USER, TestKey(), kUpdateDownloadManager));
        EXPECT_EQ(c.copy, ReadFlag(HKEY_CURRENT_USER, TestKey(), kUpdateCopyManager));
        EXPECT_EQ(c.quorra, ReadFlag(HKEY_CURRENT_USER, TestKey(), kQuorra));
        EXPECT_EQ(c.skip, ReadFlag(HKEY_CURRENT_USER, TestKey(), kSkipUpdaterStart));
        EXPECT_EQ(c.wait, ReadFlag(HKEY_CURRENT_USER, TestKey(), kWaitForCopyManager));
    }
}

TEST(UpdateProtocol, TextsAndModes) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, TestKey(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    const char name[] = "LocalUpdateInfo.xml";
    RegSetValueExA(key, "AU_PatchInfofile", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
    RegCloseKey(key);
    EXPECT_STREQ("C:\\Temp\\QvAU\\LocalUpdateInfo.xml", LocalUpdateListPath("C:\\Temp\\QvAU", TestKey()));
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, TestKey());

    EXPECT_STREQ("/automode:0 /source:\"C:\\Temp\\QvAU\"", CopyManagerParameters(0, "C:\\Temp\\QvAU"));
    EXPECT_STREQ("/automode:1 /source:\"\"", CopyManagerParameters(1, nullptr));
    EXPECT_EQ(static_cast<UINT>(EWX_POWEROFF), ExitFlagsFor(0, true));
    EXPECT_EQ(static_cast<UINT>(EWX_SHUTDOWN), ExitFlagsFor(0, false));
    EXPECT_EQ(static_cast<UINT>(EWX_REBOOT), ExitFlagsFor(1, true));
    EXPECT_EQ(static_cast<UINT>(EWX_LOGOFF), ExitFlagsFor(2, true));
}

TEST(UpdateProtocol, WaitsEndForProgramsThatRunAndThatDoNot) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    EXPECT_TRUE(WaitForProgramToEnd("C:\\NoSuchFolder\\Tapdeck.exe", 10, 5000));
    // This test program runs: the wait gives up at its limit.
    EXPECT_FALSE(WaitForProgramToEnd(self, 10, 300));
}

// The wait for a main program that does not end is the dialog's: meanwhile it answers
// what other programs send its windows (a broadcast that waits for every window), not
// only once the wait is over.
// The window's procedure notes whether the wait was still running when it answered.
std::atomic<bool> g_waiting{false}, g_answeredWhileWaiting{false}, g_answered{false};
LRESULT CALLBACK NotingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        g_answeredWhileWaiting = g_waiting.load();
        g_answered = true;
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The program waited for ends only once the sender had its answer (or gave up after 30
// seconds): the message is sent while the wait runs, however late the sender is, and
// only an answer given during the wait lets the wait end in time.
TEST(UpdateProtocol, TheWaitForAProgramAnswersWhatIsSentMeanwhile) {
    CTempFolder folder;
    const CString program = folder / L"Tapdeck.exe";
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_TRUE(CopyFileW(self, program, FALSE));
    CChildProcess running;  // this test program under the main program's name, doing nothing
    ASSERT_TRUE(running.StartProgram(program, L"", CREATE_SUSPENDED));
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NotingWindowProc));

    g_waiting = true;
    std::thread sender([&] {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_APP, 0, 0, SMTO_NORMAL, 30000, &result);
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, running.Id());
        if (process) {
            TerminateProcess(process, 0);
            CloseHandle(process);
        }
    });
    const BOOL ended = WaitForProgramToEnd(CStringA(program), 100, 60000);
    g_waiting = false;
    sender.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(g_answered);
    EXPECT_TRUE(g_answeredWhileWaiting) << "answered only when the wait was over";
    DestroyWindow(window);
}

// The wait for the copy manager follows its process handle (an elevated process's
// modules cannot be read from an ordinary one): it ends when the process has ended,
// whether or not the flag was reset, and not before.
TEST(UpdateProtocol, TheCopyManagerIsWaitedForByItsProcess) {
    KeyScope scope;
    WriteFlag(HKEY_CURRENT_USER, TestKey(), kWaitForCopyManager, 1);
    WaitForCopyManager(HKEY_CURRENT_USER, TestKey(), nullptr);  // nothing was started

    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    for (DWORD flag : {1u, 0u}) {
        WriteFlag(HKEY_CURRENT_USER, TestKey(), kWaitForCopyManager, flag);
        STARTUPINFOA startup = {sizeof startup};
        PROCESS_INFORMATION child = {};
        // A process that runs until it is ended: this program, suspended.
        ASSERT_TRUE(CreateProcessA(self, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                                   &startup, &child));
        CloseHandle(child.hThread);
        std::thread ender([&child] {
            Sleep(700);
            TerminateProcess(child.hProcess, 0);
        });
        const DWORD start = GetTickCount();
        WaitForCopyManager(HKEY_CURRENT_USER, TestKey(), child.hProcess);
        const DWORD waited = GetTickCount() - start;
        ender.join();
        EXPECT_GE(waited, 600u) << "flag " << flag;
        EXPECT_LT(waited, 20000u) << "flag " << flag;
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.hProcess, 0));
        CloseHandle(child.hProcess);
    }
}

}  // namespace
