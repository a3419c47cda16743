// Ending programs by their registered paths. The programs are copies of the test
// target under the product line's names in temporary folders, started by the test;
// their App Paths entries go to the test's own registry keys.
#include "ProcessTermination.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "RegistryRedirect.h"
#include "TempFolder.h"
#include "utility/JW_COM.h"

namespace {

// The exit code TerminateProcessByPath gives; it tells an ending by the library from the code 0 of
// the target's own exit or of ~CTarget.
constexpr DWORD kTerminatedExitCode = 0xFFFFFFFF;
// In milliseconds; it bounds the waits, so a target that hangs fails its test instead of stalling
// the run.
constexpr DWORD kDeadline = 30000;

// A started copy of the target program, ended by the test when still running.
class CTarget {
public:
    // Starts the program and waits until it sets a named event, whose name it gets as its first
    // argument. The wait matters because FindProcessByModulePath looks at loaded modules, and a
    // process just created may not have them loaded yet. Failures are kept as text for the caller,
    // since a constructor returns no result.
    explicit CTarget(const CString& path) : m_path(path) {
        static LONG counter = 0;
        CString eventName;
        // Process id and counter together keep the name unique among targets of one run and among
        // test runs side by side.
        eventName.Format(L"Local\\JwComTargetReady-%lu-%ld", GetCurrentProcessId(), InterlockedIncrement(&counter));
        // A manual-reset event stays set, so a target that signals before the wait begins is not
        // missed.
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName);
        CString command;
        // The quotes are needed for names with a space, such as "Quorra HD.exe". CreateProcessW
        // may change the command line, so it gets a writable buffer.
        command.Format(L"\"%ls\" %ls %lu", path.GetString(), eventName.GetString(), GetCurrentProcessId());
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION started = {};
        if (!ready) {
            m_failure.Format(L"its ready event was not made (error %lu)", GetLastError());
        } else if (!CreateProcessW(path, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &started)) {
            m_failure.Format(L"it did not start (error %lu)", GetLastError());
        } else {
            CloseHandle(started.hThread);
            // Keeping this handle open lets the exit code be read after the process has ended.
            m_process = started.hProcess;
            m_ready = WaitForSingleObject(ready, kDeadline) == WAIT_OBJECT_0;
            if (!m_ready) m_failure = IsRunning() ? L"it never told it runs" : L"it ended before it told it runs";
        }
        if (ready) CloseHandle(ready);
    }
    ~CTarget() {
        if (!m_process) return;
        if (IsRunning()) {
            // TerminateProcess returns before the process is gone, and the file of a running
            // program cannot be deleted, so the wait lets the temporary folder be removed
            // afterwards.
            TerminateProcess(m_process, 0);
            WaitForSingleObject(m_process, kDeadline);
        }
        CloseHandle(m_process);
    }
    CTarget(const CTarget&) = delete;
    CTarget& operator=(const CTarget&) = delete;

    bool IsReady() const { return m_ready; }
    // Why it is not ready, for the test's message.
    const CString& Failure() const { return m_failure; }
    // A zero timeout only polls. For a target that never started the wait fails, which counts as
    // not running.
    bool IsRunning() const { return WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }
    // Whether it was ended from outside (the target itself exits with 0).
    bool WasTerminated() const {
        DWORD code = 0;
        // The library does not wait for the end, so this does; reading the exit code earlier could
        // give the code of a process still active.
        return WaitForSingleObject(m_process, kDeadline) == WAIT_OBJECT_0 && GetExitCodeProcess(m_process, &code) &&
               code == kTerminatedExitCode;
    }
    const CString& Path() const { return m_path; }

private:
    CString m_path;
    HANDLE m_process = nullptr;
    bool m_ready = false;
    CString m_failure;
};

class ProcessTermination : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_registry.IsActive()); }

    // Starts a copy of the target as folder\name.
    CTarget& Start(const CString& folder, LPCWSTR name) {
        // The folder may exist already, as several programs are started in one folder, so the
        // result is not looked at.
        CreateDirectoryW(folder, nullptr);
        const CString path = folder + L"\\" + name;
        const bool copied = CopyFileW(TestProgramFolder() + L"\\jwcom_target.exe", path, FALSE);
        // Read at once, before a later call replaces the thread's last error.
        const DWORD copyError = copied ? 0 : GetLastError();
        // The vector holds pointers, so references returned earlier stay valid when it grows.
        m_targets.push_back(std::make_unique<CTarget>(path));
        // EXPECT rather than ASSERT, because a fatal assertion cannot leave a function that
        // returns a value.
        EXPECT_TRUE(m_targets.back()->IsReady())
            << CStringA(path).GetString() << ": " << CStringA(m_targets.back()->Failure()).GetString()
            << (copied ? "" : ", and its copy failed with error ") << (copied ? "" : std::to_string(copyError));
        return *m_targets.back();
    }
    // Writes through the redirected root, so it must be called while m_registry is active.
    static void Register(LPCWSTR executable, const CString& folder) {
        CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, AppPathsKey(executable), L"Path", folder);
    }

    CTempFolder m_folder;
    CRegistryRedirect m_registry;
    // Ended before their folder is removed.
    std::vector<std::unique_ptr<CTarget>> m_targets;
};

TEST_F(ProcessTermination, ByPathOnly) {
    const CString home = m_folder / L"Dravik";
    CTarget& other = Start(m_folder / L"Elsewhere", L"Dravik.exe");
    // A program with the right file name is running, but from another folder, so neither the
    // ending nor the search may find it.
    EXPECT_EQ(kProcessNotFound, TerminateProcessByPath(home + L"\\Dravik.exe"));
    EXPECT_EQ(0u, FindProcessByModulePath(home + L"\\Dravik.exe"));

    CTarget& target = Start(home, L"Dravik.exe");
    EXPECT_NE(0u, FindProcessByModulePath(target.Path()));
    // The upper-case path must still end the process, because paths are compared without regard to
    // letter case.
    CString upper = target.Path();
    upper.MakeUpper();
    EXPECT_EQ(kProcessEnded, TerminateProcessByPath(upper));
    // Waits for the end, so the last call below looks through a process list that no longer holds
    // the target.
    EXPECT_TRUE(target.WasTerminated());
    EXPECT_TRUE(other.IsRunning());
    EXPECT_EQ(kProcessNotFound, TerminateProcessByPath(target.Path()));
}

TEST_F(ProcessTermination, KelvoLineEndsEveryRegisteredProgram) {
    const CString corvel = m_folder / L"Corvel", quorra = m_folder / L"Quorra", kelvo = m_folder / L"Kelvo";
    Register(L"Corvel.exe", corvel);
    Register(L"Quorra HD.exe", quorra + L"\\");  // a trailing backslash names the same files
    Register(L"Kelvo.exe", kelvo);
    // Three of these programs share the Kelvo folder, though only Kelvo.exe has an App Paths entry
    // there: one registration can name up to three files.
    std::vector<CTarget*> ended = {&Start(corvel, L"Corvel.exe"), &Start(quorra, L"Quorra HD.exe"),
                                   &Start(kelvo, L"Kelvo VFD.exe"), &Start(kelvo, L"Kelvo Timer.exe"),
                                   &Start(kelvo, L"Kelvo.exe")};
    // Same names elsewhere, and a program of another registration in the Kelvo folder.
    std::vector<CTarget*> kept = {&Start(m_folder / L"Copy", L"Kelvo.exe"), &Start(m_folder / L"Copy", L"Corvel.exe"),
                                  &Start(kelvo, L"Dravik.exe")};
    EXPECT_EQ(1, KillKelvoProcess());
    for (CTarget* target : ended) EXPECT_TRUE(target->WasTerminated()) << CStringA(target->Path()).GetString();
    for (CTarget* target : kept) EXPECT_TRUE(target->IsRunning()) << CStringA(target->Path()).GetString();
}

TEST_F(ProcessTermination, UnregisteredProgramsAreSkipped) {
    const CString corvel = m_folder / L"Corvel", quorra = m_folder / L"Quorra", kelvo = m_folder / L"Kelvo";
    Register(L"Corvel.exe", corvel);
    Register(L"Quorra HD.exe", quorra);
    // EndRegisteredPrograms passes over an empty folder; otherwise the path would become
    // "\Kelvo.exe". The other registrations are still handled.
    Register(L"Kelvo.exe", L"");  // registered without a folder
    CTarget& corvelProgram = Start(corvel, L"Corvel.exe");
    CTarget& quorraProgram = Start(quorra, L"Quorra HD.exe");
    CTarget& kelvoProgram = Start(kelvo, L"Kelvo.exe");
    EXPECT_EQ(1, KillKelvoProcess());
    EXPECT_TRUE(corvelProgram.WasTerminated());
    EXPECT_TRUE(quorraProgram.WasTerminated());
    EXPECT_TRUE(kelvoProgram.IsRunning());
}

TEST_F(ProcessTermination, EachExportEndsItsOwnProgram) {
    struct Case {
        LPCWSTR program;
        int (*kill)();
    } cases[] = {{L"Dravik.exe", &KillDravik}, {L"Facia.exe", &KillFaciaProcess}, {L"Glowbar.exe", &KillGlowbarProcess}};
    std::vector<CTarget*> targets;
    for (const Case& c : cases) {
        // Each program gets its own folder, named like the program itself, so the registrations
        // cannot overlap.
        const CString folder = m_folder / c.program;
        Register(c.program, folder);
        targets.push_back(&Start(folder, c.program));
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(CStringA(cases[i].program).GetString());
        EXPECT_EQ(1, cases[i].kill());
        EXPECT_TRUE(targets[i]->WasTerminated());
        // Programs whose turn is still to come must be running: two are checked after the first
        // export, one after the second and none after the third.
        for (size_t later = i + 1; later < targets.size(); ++later) EXPECT_TRUE(targets[later]->IsRunning());
    }
    // Nothing registered, nothing running: still 1.
    m_targets.clear();
    // The App Paths entries made above still stand, so this covers registered programs without a
    // running process; the result is 1 here too.
    for (const Case& c : cases) EXPECT_EQ(1, c.kill());
}

}  // namespace
