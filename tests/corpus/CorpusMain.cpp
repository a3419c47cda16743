// The corpus: bad input thrown at every reader and receiver of the system, seeded
// and bounded so that a run is the same every time and takes minutes.
//
//   corpus.exe --family files|cmdline|messages|hid|all [--seed N] [--cases N] [--row NAME]
//              [--budget SECONDS]
//
// It prints a table of cases, crashes, hangs and files changed or lost per row and
// family, then the findings (each with the case that replays it: the same seed, row
// and --cases reach it), and exits with 1 on any crash, hang or loss.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CorpusFamilies.h"
#include "WorkerHarness.h"

namespace {

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
}

int Usage() {
    std::fprintf(stderr, "usage: corpus --family files|cmdline|messages|hid|all [--seed N] [--cases N] [--row NAME] "
                         "[--budget SECONDS]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 7 && std::wstring(argv[1]) == L"--worker") {
        InstallWorkerCrashHandling();
        const std::string family = Narrow(argv[2]);
        const std::string row = Narrow(argv[3]);
        const unsigned long long seed = _wcstoui64(argv[4], nullptr, 10);
        const long first = std::wcstol(argv[5], nullptr, 10);
        const long total = std::wcstol(argv[6], nullptr, 10);
        if (family == "files") return RunFileWorker(row, seed, first, total);
        if (family == "hid") return RunHidWorker(row, seed, first, total);
        return 2;
    }
    CorpusOptions options;
    std::string family;
    // Well inside the tests' limit of 900 s: a run that takes longer stops and fails
    // with its table printed, instead of being killed with nothing to show.
    unsigned long budgetSeconds = 720;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring name = argv[i];
        if (name == L"--family") family = Narrow(argv[i + 1]);
        else if (name == L"--seed") options.seed = _wcstoui64(argv[i + 1], nullptr, 10);
        else if (name == L"--cases") options.casesPerRow = std::wcstol(argv[i + 1], nullptr, 10);
        else if (name == L"--row") options.onlyRow = Narrow(argv[i + 1]);
        else if (name == L"--budget") budgetSeconds = std::wcstoul(argv[i + 1], nullptr, 10);
        else return Usage();
    }
    if (family.empty()) return Usage();
    if (budgetSeconds) options.deadline = GetTickCount() + budgetSeconds * 1000;
    // The test runner's wrapper takes this line as the sign that the program started
    // (and does not start it again when it fails).
    std::printf("Running main() from corpus\n");
    std::fflush(stdout);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    CCorpusReport report;
    const bool all = family == "all";
    if (all || family == "files") RunFileFamily(options, &report);
    if (all || family == "cmdline") RunCommandLineFamily(options, &report);
    if (all || family == "hid") RunHidFamily(options, &report);
    if (all || family == "messages") RunMessageFamily(options, &report);
    return report.Print(options.seed) ? 0 : 1;
}
