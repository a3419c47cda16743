// Closing the programs that hold the devices. The programs are copies of the utility
// library's test target under the product's names in a temporary folder, registered
// under App Paths in the test's own registry keys; the target ignores every request,
// so it has to be ended.
#include <gtest/gtest.h>

#include <windows.h>

#include "FwStubPrograms.h"
#include "RegistryRedirect.h"
#include "TempFolder.h"
#include "programs/FwPrograms.h"

namespace {

// A started copy of the target, which runs until the test ends or it is ended.
class StartedCopy {
public:
    // The constructor returns once the copy sets the named event or 30 seconds have passed, so a
    // test must check Ready() before it relies on the program.
    StartedCopy(const CString& folder, LPCWSTR name) : m_path(folder + L"\\" + name) {
        CreateDirectoryW(folder, nullptr);
        CopyFileW(TestProgramFolder() + L"\\jwcom_target.exe", m_path, FALSE);
        // The process id and tick count keep test processes that run at the same time from sharing
        // an event.
        CString eventName;
        eventName.Format(L"Local\\FwProgramsReady-%lu-%lu", GetCurrentProcessId(), GetTickCount());
        // The event exists before the copy starts, and being manual-reset it stays set, so a
        // signal that comes before the wait below is not lost.
        HANDLE named = CreateEventW(nullptr, TRUE, FALSE, eventName);
        CString command;
        command.Format(L"\"%ls\" %ls %lu", m_path.GetString(), eventName.GetString(), GetCurrentProcessId());
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION started = {};
        // CreateProcessW may write into the command line, so it gets the string's own buffer and
        // not a constant.
        if (CreateProcessW(m_path, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &started)) {
            CloseHandle(started.hThread);
            m_process = started.hProcess;
            m_ready = WaitForSingleObject(named, 30000) == WAIT_OBJECT_0;
        }
        CloseHandle(named);
    }
    // TerminateProcess only begins the end, hence the wait: Windows can't delete the file of a
    // running program, and the temporary folder, declared earlier in each test, is destroyed after
    // this object.
    ~StartedCopy() {
        if (!m_process) return;
        TerminateProcess(m_process, 0);
        WaitForSingleObject(m_process, 30000);
        CloseHandle(m_process);
    }
    bool Ready() const { return m_ready; }
    // Termination is asynchronous, so this waits for it. The code 0xFFFFFFFF (-1) marks a kill by
    // the tested code; the destructor uses 0, so the two can't be confused. Without a process the
    // wait fails and the answer is false.
    bool EndedFromOutside() const {
        DWORD code = 0;
        return WaitForSingleObject(m_process, 30000) == WAIT_OBJECT_0 && GetExitCodeProcess(m_process, &code) &&
               code == 0xFFFFFFFF;
    }
    const CString& Path() const { return m_path; }

private:
    CString m_path;
    // Owned by this object; null when the copy could not be started.
    HANDLE m_process = nullptr;
    bool m_ready = false;
};

// Ends in a backslash, so a program's file name can be appended directly.
const wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

TEST(FwPrograms, ARemoteControlProgramThatStaysIsEndedAtTheTenthCheck) {
    CRegistryRedirect registry;
    // Without the redirection the writes to HKEY_LOCAL_MACHINE below would reach the machine's
    // real registry, so the test stops here.
    ASSERT_TRUE(registry.IsActive());
    CTempFolder folder;
    const CString kelvoFolder = folder / L"Kelvo";
    // A trailing backslash in the registration names the same program.
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, CString(kAppPaths) + L"Kelvo.exe", L"Path", kelvoFolder + L"\\");
    StartedCopy kelvo(kelvoFolder, L"Kelvo.exe");
    ASSERT_TRUE(kelvo.Ready());
    // The same name elsewhere is not the registered program.
    StartedCopy stranger(folder / L"Other", L"Tapdeck.exe");
    ASSERT_TRUE(stranger.Ready());
    EXPECT_EQ(RegisteredProgramPath(L"Kelvo.exe"), kelvoFolder + L"\\Kelvo.exe");
    EXPECT_NE(FindProcessByPath(kelvo.Path()), 0u);

    int waits = 0;
    // The message names are the test's own, so these two requests mean nothing to real copies of
    // the product that happen to run.
    const FwClosedPrograms closed = CloseOtherPrograms({RegisterWindowMessageW(L"FwProgramsTestA"),
                                                        RegisterWindowMessageW(L"FwProgramsTestB")},
                                                       [&](DWORD ms) {
                                                           EXPECT_EQ(ms, 500u);
                                                           // The callback counts and does not sleep: ten waits
                                                           // of 500 ms, five seconds in real use, cost the test
                                                           // almost no time.
                                                           ++waits;
                                                       });
    EXPECT_TRUE(closed.kelvo);
    EXPECT_FALSE(closed.manager);  // the main program is not registered
    EXPECT_TRUE(kelvo.EndedFromOutside());
    EXPECT_EQ(waits, 10);
    EXPECT_EQ(FindProcessByPath(kelvo.Path()), 0u);
    EXPECT_NE(FindProcessByPath(stranger.Path()), 0u);
}

// A global because the window procedure has no object to count in; each Bystander sets it back to
// 0.
UINT g_kelvoHeard = 0;

LRESULT CALLBACK BystanderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 0xF001) ++g_kelvoHeard;
    return DefWindowProcW(window, message, wParam, lParam);
}

// A top-level window of another program, which gives 0xF001 a meaning of its own.
class Bystander {
public:
    Bystander() {
        g_kelvoHeard = 0;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = BystanderProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FwProgramsBystander";
        RegisterClassW(&wc);
        // Never shown, but a top-level window and not a message-only one, so a message broadcast
        // to all windows would reach it.
        m_window = CreateWindowW(wc.lpszClassName, L"bystander", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                                 nullptr);
    }
    ~Bystander() { DestroyWindow(m_window); }

private:
    HWND m_window = nullptr;
};

bool EndedByItself(HANDLE process) {
    DWORD code = 1;
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code) && code == 0;
}

TEST(FwPrograms, EachProgramQuitsOnItsOwnRequestAndIsStartedAgain) {
    CRegistryRedirect registry;
    ASSERT_TRUE(registry.IsActive());
    CTempFolder folder;
    const CString mainFolder = folder / L"Tapdeck", lumbraFolder = folder / L"Lumbra", kelvoFolder = folder / L"Kelvo";
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, CString(kAppPaths) + L"Tapdeck.exe", L"Path", mainFolder);
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, CString(kAppPaths) + L"Lumbra.exe", L"Path", lumbraFolder);
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, CString(kAppPaths) + L"Kelvo.exe", L"Path", kelvoFolder);
    ASSERT_TRUE(CFwStubPrograms::Install(mainFolder, L"Tapdeck.exe"));
    // Installed but not started here: RestartClosedPrograms needs the file to be there.
    ASSERT_TRUE(CFwStubPrograms::Install(mainFolder, L"Tapdeck Manager.exe"));
    ASSERT_TRUE(CFwStubPrograms::Install(lumbraFolder, L"Lumbra.exe"));
    ASSERT_TRUE(CFwStubPrograms::Install(kelvoFolder, L"Kelvo.exe"));
    // Has to come before the first Start, because the programs inherit the log's path from this
    // process's environment.
    CFwStubPrograms programs(folder / L"log.txt");
    const HANDLE tapdeck = programs.Start(mainFolder, L"Tapdeck.exe");
    const HANDLE lumbra = programs.Start(lumbraFolder, L"Lumbra.exe");
    const HANDLE kelvo = programs.Start(kelvoFolder, L"Kelvo.exe");
    ASSERT_TRUE(tapdeck && lumbra && kelvo);
    Bystander bystander;

    int waits = 0;
    const FwClosedPrograms closed = CloseOtherPrograms(
        {RegisterWindowMessageW(L"Tapdeck AUTOUPDATE Apps IPC Msg"), RegisterWindowMessageW(L"Ostrel, Inc. PalmoUI IPC")},
        [&](DWORD ms) {
            ++waits;
            // The condition is never true, so this lasts the full time, and it lets messages
            // through that may be waiting for the bystander's window.
            PumpUntil([] { return false; }, ms);
        });
    // Set although "Tapdeck Manager.exe" never ran in this test; the running main programs were
    // enough.
    EXPECT_TRUE(closed.manager);
    EXPECT_TRUE(closed.kelvo);
    // Each one heard its request and ended by itself, long before the first termination.
    EXPECT_TRUE(EndedByItself(tapdeck));
    EXPECT_TRUE(EndedByItself(lumbra));
    EXPECT_TRUE(EndedByItself(kelvo));
    // The first test shows that termination comes after ten waits, so fewer means that it was not
    // reached.
    EXPECT_LT(waits, 10);
    // The log writes numbers as bare lower-case hexadecimal: 0xF001 with wParam 0x8888 becomes
    // "f001 8888".
    EXPECT_TRUE(programs.Has("Kelvo.exe: heard f001 8888"));
    // The remote-control program's request reached its windows only.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(g_kelvoHeard, 0u);
    EXPECT_EQ(programs.Log().find("Tapdeck.exe: heard f001"), std::string::npos);

    RestartClosedPrograms(closed);
    // The whole line has to match, so the trailing space with nothing after it also proves that
    // the manager was started without arguments.
    EXPECT_TRUE(programs.WaitForLine("Tapdeck Manager.exe: started ", 30000)) << programs.Log();
    EXPECT_TRUE(programs.WaitForLine("Kelvo.exe: ready", 30000));
}

// A path that no process runs from, or an empty one, gives 1; a process found and ended gives 0.
TEST(FwPrograms, KillReportsWhatHappened) {
    CTempFolder folder;
    StartedCopy program(folder / L"Lumbra", L"Lumbra.exe");
    ASSERT_TRUE(program.Ready());
    EXPECT_EQ(KillProcessByPath(folder / L"Lumbra\\Missing.exe"), 1);
    EXPECT_EQ(KillProcessByPath(L""), 1);
    EXPECT_EQ(KillProcessByPath(program.Path()), 0);
    EXPECT_TRUE(program.EndedFromOutside());
    // EndedFromOutside has already waited for the end, so the check finds the program gone and the
    // empty callback does no harm.
    EXPECT_TRUE(WaitForProgramEnd(program.Path(), 500, 3, [](DWORD) {}));
}

}  // namespace
