// Command lines: every program of the table is started with command lines made of
// its own switches with bad values, unknown switches, stray quotes and text far
// longer than any it expects. A start that ends in an exception is a crash; one that
// stays up and stops answering is a hang; programs that stay up and answer are asked
// to end. The installation and the user's profiles must come out whole.
#include <cstdio>

#include "CaseRandom.h"
#include "CorpusFamilies.h"
#include "FileWatch.h"
#include "ProgramSession.h"
#include "ShutdownGuard.h"

namespace {

constexpr long kCasesPerProgram = 12;
constexpr DWORD kSettleMs = 2500;     // a start that ends by itself does so by then
constexpr DWORD kProbeMs = 5000;

std::wstring RandomValue(CCaseRandom& random, HWND manager) {
    static const wchar_t* const kValues[] = {
        L"", L"0", L"1", L"-1", L"100", L"102", L"4294967295", L"18446744073709551616", L"-2147483648", L"0x7fffffff",
        L"99999999999999999999999999", L"%s%s%s%n%x", L"..\\..\\..\\Windows", L"C:\\Windows\\System32", L"\\\\?\\C:\\",
        L"\\\\server\\share\\x", L"NUL", L"CON", L"\x00E9\x4F60\x0416", L"\"", L"\\\"", L"a b c", L"0001",
    };
    switch (random.Below(4)) {
    case 0: return std::wstring(1 + random.Below(5000), static_cast<wchar_t>(L'A' + random.Below(26)));
    case 1: return std::to_wstring(reinterpret_cast<INT_PTR>(manager));  // a real window's handle
    case 2: return std::to_wstring(static_cast<long long>(random.Word64()));
    default: return kValues[random.Below(sizeof(kValues) / sizeof(kValues[0]))];
    }
}

std::wstring RandomCommandLine(const ProgramRow& row, CCaseRandom& random, HWND manager) {
    static const wchar_t* const kUnknown[] = {L"help", L"?", L"uninstall", L"x", L"", L"--", L"/"};
    std::wstring line;
    const size_t tokens = random.Below(7);
    for (size_t i = 0; i < tokens; ++i) {
        const wchar_t* name = !row.switches.empty() && !random.OneIn(4)
                                  ? row.switches[random.Below(row.switches.size())]
                                  : kUnknown[random.Below(sizeof(kUnknown) / sizeof(kUnknown[0]))];
        const std::wstring value = RandomValue(random, manager);
        switch (random.Below(6)) {
        case 0: line += L" /" + std::wstring(name) + L":" + value; break;
        case 1: line += L" -" + std::wstring(name) + L" " + value; break;
        case 2: line += L" /" + std::wstring(name); break;
        case 3: line += L" \"/" + std::wstring(name) + L":" + value + L"\""; break;
        case 4: line += L" /" + std::wstring(name) + L"=" + value; break;
        default: line += L" " + value; break;
        }
    }
    // Now and then a command line at the system's limit.
    if (random.OneIn(8)) line += L" /" + std::wstring(30000, L'x');
    return line;
}

}  // namespace

void RunCommandLineFamily(const CorpusOptions& options, CCorpusReport* report) {
    CShutdownGuard guard;
    CCorpusManagerWindow manager;
    const CFileWatch files;
    for (const ProgramRow& row : ProgramRows()) {
        if (!options.onlyRow.empty() && options.onlyRow != row.name) continue;
        RowResult& result = report->Row("command lines", row.name);
        const long cases = options.casesPerRow ? options.casesPerRow : kCasesPerProgram;
        std::printf("corpus: command lines / %s: %ld cases\n", row.name, cases);
        std::fflush(stdout);
        for (long n = 0; n < cases && !result.OutOfTime(options.deadline, n); ++n) {
            CCaseRandom random(options.seed, row.name, static_cast<uint64_t>(n));
            // The first case is the program's usual start, the second an empty command line.
            const std::wstring line = n == 0   ? ExpandArguments(row.runArguments, manager.Handle())
                                      : n == 1 ? std::wstring()
                                               : RandomCommandLine(row, random, manager.Handle());
            ++result.cases;
            CProgramSession program(row, manager.Handle());
            if (!program.Start(line)) {
                result.Note("case " + std::to_string(n) + ": could not be started");
                ++result.crashes;
                continue;
            }
            const DWORD start = GetTickCount();
            while (!program.HasEnded() && GetTickCount() - start < kSettleMs) CCorpusManagerWindow::Pump(50);
            if (program.HasEnded()) {
                const DWORD code = program.ExitCode();
                if (IsCrashExitCode(code)) {
                    ++result.crashes;
                    char text[64];
                    std::snprintf(text, sizeof(text), "case %ld: ended with 0x%08lX", n, static_cast<unsigned long>(code));
                    result.Note(text + std::string("\n") + program.Transcript());
                }
                continue;
            }
            HWND silent = nullptr;
            if (!program.Answers(kProbeMs, &silent)) {
                ++result.hangs;
                result.Note("case " + std::to_string(n) + ": stopped answering");
            }
            program.Close();
            if (program.HasEnded() && IsCrashExitCode(program.ExitCode()) && program.ExitCode() != 0xDEAD) {
                ++result.crashes;
                result.Note("case " + std::to_string(n) + ": crashed while ending");
            }
        }
    }
    ReportProgramAftermath("command lines", files, guard.Attempts(), report);
}
