/*
 * Tests the search for running programs in two ways. Hand-made process records exercise the
 * module-list test, ProcessRunsProgram, without depending on what runs on the machine. The test
 * program then looks for itself among the real processes, as it is the one program sure to be
 * running.
 */
#include "files/RunningProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "classlib/String.h"

namespace {

CString OwnProgramPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// A snapshot record: a process named exeName with these modules, program file first.
std::unique_ptr<CExeModuleInstance> MakeProcess(LPCWSTR exeName, std::initializer_list<LPCWSTR> modules) {
    auto process = std::make_unique<CExeModuleInstance>(exeName, nullptr, 42);
    for (LPCWSTR module : modules) process->AddModule(new CModuleInstance(module, nullptr));
    return process;
}

TEST(RunningProgram, MatchesTheProgramFileOfTheProcess) {
    const auto tapdeck = MakeProcess(L"Tapdeck.exe", {L"C:\\Program Files\\Tapdeck\\Tapdeck.exe",
                                                      L"C:\\Program Files\\Tapdeck\\PalmoraTouchApi.dll"});
    // A process that loaded a library of the same folder, and one started from another copy.
    const auto host = MakeProcess(L"host.exe", {L"C:\\Tools\\host.exe", L"C:\\Program Files\\Tapdeck\\Tapdeck.exe"});
    // Same program name but another folder: the base names agree, and the full path decides
    // against it.
    const auto copy = MakeProcess(L"Tapdeck.exe", {L"D:\\Old\\Tapdeck.exe"});
    // Without modules there is nothing to compare, so the answer is false even though the process
    // name fits.
    const auto bare = MakeProcess(L"Tapdeck.exe", {});

    // The host row is the subtle one: its second module has exactly the path asked for, but is
    // named Tapdeck.exe while the process is host.exe, so it is taken for a loaded library. The
    // library row of tapdeck fails for the same reason.
    const struct {
        const CExeModuleInstance* process;
        LPCWSTR path;
        bool expected;
    } cases[] = {
        {tapdeck.get(), L"C:\\Program Files\\Tapdeck\\Tapdeck.exe", true},
        {tapdeck.get(), L"c:\\program files\\TAPDECK\\tapdeck.EXE", true},
        {tapdeck.get(), L"C:\\Program Files\\Tapdeck\\PalmoraTouchApi.dll", false},
        {tapdeck.get(), L"C:\\Program Files\\Tapdeck", false},
        {tapdeck.get(), L"", false},
        {tapdeck.get(), nullptr, false},
        {host.get(), L"C:\\Program Files\\Tapdeck\\Tapdeck.exe", false},
        {copy.get(), L"C:\\Program Files\\Tapdeck\\Tapdeck.exe", false},
        {bare.get(), L"C:\\Program Files\\Tapdeck\\Tapdeck.exe", false},
    };
    for (const auto& c : cases) {
        // A null path is given a printable name for the trace; the call below still receives the
        // null itself.
        SCOPED_TRACE(CStringA(c.path ? c.path : L"(null)").GetString());
        EXPECT_EQ(c.expected, ProcessRunsProgram(*c.process, c.path));
    }
}

TEST(RunningProgram, FindsThisTestProgramAmongTheRunningProcesses) {
    const CString own = OwnProgramPath();
    EXPECT_TRUE(IsProcessRunning(own));
    CString otherCase = own;
    otherCase.MakeUpper();
    EXPECT_TRUE(IsProcessRunning(otherCase));

    // The + 1 keeps the backslash: for C:\T\a.exe it is found at position 4, and Left(5) gives
    // "C:\T\".
    const CString folder = own.Left(own.ReverseFind(L'\\') + 1);
    EXPECT_FALSE(IsProcessRunning(folder + L"NotRunning.exe"));
    EXPECT_FALSE(IsProcessRunning(L""));

    // The processes themselves, this one among them (other tests of this program may
    // run beside it).
    const std::vector<DWORD> running = ProcessesRunning(otherCase);
    // Looks for this process's id in the list instead of expecting a list of exactly one.
    EXPECT_NE(running.end(), std::find(running.begin(), running.end(), GetCurrentProcessId()));
    EXPECT_TRUE(ProcessesRunning(folder + L"NotRunning.exe").empty());
}

}  // namespace
