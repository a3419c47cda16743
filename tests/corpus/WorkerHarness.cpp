/*
 * Runs a row's cases in child processes and tallies what became of each case from the lines the
 * child prints. RunRowInWorkers is the runner's side: it starts a worker at the first case not yet
 * accounted for, reads its lines, and after a crash or hang starts another worker one case further
 * on. WorkerBegin, WorkerEnd and WorkerDone print those lines in the worker, and
 * InstallWorkerCrashHandling turns a crash there into an exit code the runner can report. The two
 * sides meet only in the command line, the printed text and the exit code, so the print formats
 * and the sscanf patterns must change together.
 */
#include "WorkerHarness.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "ChildProcess.h"

namespace {

// Copies char by char without decoding, so only ASCII text comes through unchanged.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Hex(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 0xC0000001;
    // TerminateProcess does not flush the C buffers, so lines still held there would be lost.
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void RunRowInWorkers(const WorkerRun& run, RowResult* result) {
    long next = 0;
    while (next < run.cases) {
        if (result->OutOfTime(run.deadline, next)) return;
        CChildProcess worker;
        const std::wstring arguments = L"--worker \"" + Widen(run.family) + L"\" \"" + Widen(run.row) + L"\" " +
                                       std::to_wstring(run.seed) + L" " + std::to_wstring(next) + L" " +
                                       std::to_wstring(run.cases);
        WCHAR self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        if (!worker.Start(self, arguments)) {
            result->Note("the worker could not be started");
            ++result->crashes;
            return;
        }
        // The case begun but not yet ended, or -1 between cases.
        long current = -1;
        bool done = false;
        for (;;) {
            std::string line;
            if (!worker.NextLine(&line, run.caseTimeoutMs)) {
                // A worker that stops between cases is charged with the one it would have begun:
                // after "E 4 ok" next is 5 and current is -1, so case 5 is reported.
                const long at = current >= 0 ? current : next;
                if (worker.OutputEnded()) {
                    worker.HasEnded(10000);
                    const DWORD code = worker.ExitCode();
                    ++result->crashes;
                    ++result->cases;
                    result->Note("case " + std::to_string(at) + ": the worker ended with " + Hex(code) + "\n" +
                                 worker.Transcript(5));
                } else {
                    ++result->hangs;
                    ++result->cases;
                    result->Note("case " + std::to_string(at) + ": no end within " +
                                 std::to_string(run.caseTimeoutMs / 1000) + " s");
                    worker.Terminate();
                }
                // The failed case is already counted, so the next worker starts after it; this
                // keeps a case that crashes every time from being run for ever.
                next = at + 1;
                break;
            }
            if (line == "D") {
                done = true;
                break;
            }
            // Stands after the "D" test, so a worker that has just finished its row is not cut
            // short by the deadline.
            if (result->OutOfTime(run.deadline, current >= 0 ? current : next)) {
                worker.Terminate();
                return;
            }
            long n = 0;
            char verdict[32] = {};
            int consumed = 0;
            if (std::sscanf(line.c_str(), "B %ld", &n) == 1 && line[0] == 'B') {
                current = n;
            } else if (std::sscanf(line.c_str(), "E %ld %31s %n", &n, verdict, &consumed) >= 2 && line[0] == 'E') {
                ++result->cases;
                // The %n gives the offset where the reason starts and does not add to sscanf's
                // result. In "E 4 changed lost a.txt" it is 12, which leaves "lost a.txt".
                const std::string why = consumed > 0 ? line.substr(static_cast<size_t>(consumed)) : std::string();
                if (std::string(verdict) == "changed") {
                    ++result->changedOrLost;
                    result->Note("case " + std::to_string(n) + ": " + why);
                }
                next = n + 1;
                current = -1;
            }
        }
        if (done) break;
    }
}

void WorkerBegin(long n) {
    std::printf("B %ld\n", n);
    // Redirected output is buffered; unflushed, this line would come late and a hang would be
    // charged to the wrong case.
    std::fflush(stdout);
}

// The runner reads one line and splits it at spaces, so verdict must be a single word of at most
// 31 characters and why must hold no line break.
void WorkerEnd(long n, const char* verdict, const std::string& why) {
    std::printf("E %ld %s %s\n", n, verdict, why.c_str());
    std::fflush(stdout);
}

void WorkerDone() {
    std::printf("D\n");
    std::fflush(stdout);
}

void InstallWorkerCrashHandling() {
    // An error box would keep the crashed worker alive until the runner took it for a hang.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndOnCrash);
    // Stack overflows need room to run the filter.
    ULONG guarantee = 64 * 1024;
    using SetThreadStackGuaranteeFn = BOOL(WINAPI*)(PULONG);
    if (auto set = reinterpret_cast<SetThreadStackGuaranteeFn>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadStackGuarantee")))
        set(&guarantee);
    // abort() ends with its own code rather than a message.
    std::signal(SIGABRT, [](int) { TerminateProcess(GetCurrentProcess(), 3); });
}
