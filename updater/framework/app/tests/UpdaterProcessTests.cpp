#include "framework/app/UpdaterProcess.h"

#include <gtest/gtest.h>

#include <memory>

#include "ChildProcess.h"
#include "ProbeAnswerer.h"
#include "TempFolder.h"

using namespace wizet;
using updtest::ProbeAnswerer;

namespace {

TEST(UpdaterAccount, AdministratorsOnNtAnyoneOnWindows9xAndTheCopierFromVistaOn) {
    struct Case {
        bool nt;
        DWORD major;
        BOOL admin;
        BOOL allowed, elevated;
    } cases[] = {
        {true, 5, FALSE, FALSE, FALSE},  // a standard user on XP
        {true, 5, TRUE, TRUE, FALSE},
        {true, 6, TRUE, TRUE, TRUE},     // Vista and later: the copy manager installs
        {true, 6, FALSE, FALSE, TRUE},
        {false, 4, FALSE, TRUE, FALSE},  // Windows 98
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nt << " " << c.major << " " << c.admin);
        const UpdateAccountDecision d = DecideUpdateAccount(c.nt, c.major, c.admin);
        EXPECT_EQ(c.allowed, d.allowed);
        EXPECT_EQ(c.elevated, d.elevatedCopier);
    }
}

TEST(UpdaterExclusionName, KindsAppendTheirScope) {
    EXPECT_EQ(CStringA("QVUPDATER-1"), CreateExclusionName("QVUPDATER-1", 0));
    EXPECT_EQ(CStringA("QVUPDATER-1"), CreateExclusionName("QVUPDATER-1", 7));
    const CStringA desktop = CreateExclusionName("base", 1);
    EXPECT_EQ(0, desktop.Find("base-"));
    EXPECT_GT(desktop.GetLength(), 5);
    const CStringA session = CreateExclusionName("base", 2);
    EXPECT_EQ(4 + 1 + 16, session.GetLength());
    EXPECT_EQ(0, CreateExclusionName("base", 3).Find("base-"));
}

TEST(UpdaterInstance, OnlyAWindowAnsweringWithTheProbesIdIsTheRunningInstance) {
    const UINT probe = RegisterWindowMessageA("Palmora_Test_UPDATER_ARE_YOU_ME");
    ProbeAnswerer impostor(probe, 1);
    EXPECT_EQ(nullptr, FindPreviousInstance(probe));
    ProbeAnswerer running(probe, probe);
    EXPECT_EQ(running.m_hWnd, FindPreviousInstance(probe));
}

// The earlier start comes first; two starts the clock gave one time are ordered by
// their ids, so that of two processes exactly one is ahead of the other.
TEST(UpdaterInstance, TheEarlierStartComesFirstAndTheLowerIdAtTheSameTime) {
    const struct {
        ProcessStart a, b;
        bool aFirst;
    } cases[] = {
        {{8, 100}, {4, 200}, true},
        {{4, 200}, {8, 100}, false},
        {{4, 100}, {8, 100}, true},
        {{8, 100}, {4, 100}, false},
        {{4, 100}, {4, 100}, false},  // a process is not ahead of itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.processId << "@" << c.a.time << " " << c.b.processId << "@" << c.b.time);
        EXPECT_EQ(c.aFirst, StartedBefore(c.a, c.b));
    }
}

ProcessStart StartOf(DWORD processId) {
    ProcessStart start = {processId, 0};
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    if (process && GetProcessTimes(process, &created, &exited, &kernel, &user))
        start.time = (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    if (process) CloseHandle(process);
    return start;
}

CString OwnProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The instance that runs ahead is the earlier process of the session that runs the very
// program file: a later one does not count, nor one of another session, nor an earlier
// copy of the same program under the same name in another folder.
TEST(UpdaterInstance, OnlyAnEarlierProcessOfTheSessionRunningTheProgramFileIsAhead) {
    CTempFolder folder, elsewhere;
    const CString program = folder / L"Updater.exe", namesake = elsewhere / L"Updater.exe";
    ASSERT_TRUE(CopyFileW(OwnProgram(), program, FALSE));
    ASSERT_TRUE(CopyFileW(OwnProgram(), namesake, FALSE));
    CChildProcess copy, first, second;
    ASSERT_TRUE(copy.StartProgram(namesake, L"", CREATE_SUSPENDED));
    ASSERT_TRUE(first.StartProgram(program, L"", CREATE_SUSPENDED));
    ASSERT_TRUE(second.StartProgram(program, L"", CREATE_SUSPENDED));
    DWORD session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    const ProcessStart a = StartOf(first.Id()), b = StartOf(second.Id());
    ASSERT_NE(0u, a.time);
    ASSERT_NE(0u, b.time);
    // In the order started, unless the clock gave both one time.
    const ProcessStart earlier = StartedBefore(a, b) ? a : b, later = StartedBefore(a, b) ? b : a;

    EXPECT_EQ(earlier.processId, FindInstanceAhead(program, later, session));
    EXPECT_EQ(0u, FindInstanceAhead(program, earlier, session)) << "a later start or a namesake counted";
    EXPECT_EQ(0u, FindInstanceAhead(program, later, session + 1)) << "a process of another session counted";
    EXPECT_EQ(0u, FindInstanceAhead(folder / L"Other.exe", later, session));
}

// A start that is later than every process started so far.
ProcessStart StartingNow() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return {GetCurrentProcessId(), ((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime) + 1};
}

// An earlier instance that ends while a later one looks (after the listing of the
// processes, before the reading of its start) can no longer run the update: it is not
// ahead, whether its id still names the ended process (someone holds a handle to it)
// or names nothing any more.
TEST(UpdaterInstance, AnEarlierProcessThatHasEndedIsNotAhead) {
    CTempFolder folder;
    const CString program = folder / L"Updater.exe";
    ASSERT_TRUE(CopyFileW(OwnProgram(), program, FALSE));
    CChildProcess running, ended;
    ASSERT_TRUE(running.StartProgram(program, L"", CREATE_SUSPENDED));
    ASSERT_TRUE(ended.StartProgram(program, L"", CREATE_SUSPENDED));
    auto gone = std::make_unique<CChildProcess>();
    ASSERT_TRUE(gone->StartProgram(program, L"", CREATE_SUSPENDED));
    const DWORD goneId = gone->Id();
    // Taken before any of them ends: an id given again later belongs to a later start.
    const ProcessStart later = StartingNow();

    HANDLE ending = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ended.Id());
    ASSERT_NE(nullptr, ending);
    ASSERT_TRUE(TerminateProcess(ending, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ending, 5000));
    CloseHandle(ending);  // the child's own handle still holds the ended process
    gone.reset();          // ended and let go of

    EXPECT_TRUE(IsProcessAhead(running.Id(), later));
    EXPECT_FALSE(IsProcessAhead(ended.Id(), later)) << "an ended process counted";
    EXPECT_FALSE(IsProcessAhead(goneId, later)) << "an id of no process counted";
}

}  // namespace
