// Window messages in sequences the manager meets from another process, each on a
// fresh run of the manager beside a main program on the fake touch library:
// - its windows closed from outside (a task list, a closing installer) while a main
//   program runs: the manager ends, and every main program it runs ends with it.
// After each: no crash, and every program ended.
#include <cstdio>
#include <string>

#include "CorpusFamilies.h"
#include "ProcessWindows.h"
#include "ProgramSession.h"

namespace {

constexpr DWORD kStartMs = 30000;
// A main program asked to quit ends within this time.
constexpr DWORD kEndMs = 15000;

const ProgramRow* RowNamed(const char* name) {
    for (const ProgramRow& row : ProgramRows())
        if (std::string(row.name) == name) return &row;
    return nullptr;
}

// Waits until the program wrote a line with text; false when it did not in time.
bool WaitForOutput(CProgramSession& session, const std::string& text) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < kStartMs;) {
        if (session.Output().find(text) != std::string::npos) return true;
        if (session.HasEnded()) break;
        CCorpusManagerWindow::Pump(50);
    }
    return session.Output().find(text) != std::string::npos;
}

// The manager's dialog, once its tray icon stands (the main programs report to it).
HWND WaitForManagerDialog(const CProgramSession& manager) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < kStartMs && !manager.HasEnded();) {
        if (HWND dialog = ManagerDialogOfProcess(manager.ProcessId())) return dialog;
        CCorpusManagerWindow::Pump(50);
    }
    return nullptr;
}

// The program ended by itself, and not by a crash.
void JudgeEnd(CProgramSession& session, const std::string& who, RowResult& result) {
    if (!session.HasEnded(kEndMs)) {
        ++result.hangs;
        result.Note(who + " did not end when the manager was closed from outside\n" + session.Transcript());
        return;
    }
    const DWORD code = session.ExitCode();
    if (!IsCrashExitCode(code)) return;
    ++result.crashes;
    char text[64];
    std::snprintf(text, sizeof(text), " ended with 0x%08lX", static_cast<unsigned long>(code));
    result.Note(who + text + "\n" + session.Transcript());
}

void CloseTheManagerFromOutside(const ProgramRow& managerRow, const ProgramRow& tapdeckRow, RowResult& result) {
    const std::string step = "the manager's windows closed from outside while a main program runs: ";
    CProgramSession manager(managerRow, nullptr);
    const HWND dialog = manager.Start(ExpandArguments(managerRow.runArguments, nullptr))
                            ? WaitForManagerDialog(manager)
                            : nullptr;
    if (!dialog) {
        result.setupFailed = true;
        result.Note(step + "the manager showed no dialog\n" + manager.Transcript());
        return;
    }
    // Started as the manager starts it: it reports to the manager's dialog.
    CProgramSession tapdeck(tapdeckRow, dialog);
    if (!tapdeck.Start(ExpandArguments(tapdeckRow.runArguments, dialog)) ||
        !WaitForOutput(tapdeck, "touch device 5 selected")) {
        result.setupFailed = true;
        result.Note(step + "the main program did not start\n" + tapdeck.Transcript());
        return;
    }
    ++result.cases;
    for (HWND window : TopLevelWindowsOfProcess(manager.ProcessId())) PostMessageW(window, WM_CLOSE, 0, 0);
    JudgeEnd(manager, step + "the manager", result);
    JudgeEnd(tapdeck, step + "its main program", result);
}

}  // namespace

void RunManagerSequences(const CorpusOptions& options, CCorpusReport* report) {
    const ProgramRow* managerRow = RowNamed("Tapdeck Manager");
    const ProgramRow* tapdeckRow = RowNamed("Tapdeck");
    if (!managerRow || !tapdeckRow || (!options.onlyRow.empty() && options.onlyRow != managerRow->name)) return;
    RowResult& result = report->Row("messages", std::string(managerRow->name) + " sequences");
    std::printf("corpus: messages / %s sequences\n", managerRow->name);
    std::fflush(stdout);
    if (result.OutOfTime(options.deadline, result.cases)) return;
    CloseTheManagerFromOutside(*managerRow, *tapdeckRow, result);
}
