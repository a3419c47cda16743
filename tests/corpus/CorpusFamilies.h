// The corpus's families of bad input. Each runs its rows (readers, programs, device
// families) and records what happened in the report.
#pragma once

#include <windows.h>

#include <string>

#include "CorpusReport.h"

struct CorpusOptions {
    unsigned long long seed = 20261214;
    long casesPerRow = 0;  // 0: each family's own count
    std::string onlyRow;   // empty: every row
    unsigned long deadline = 0;  // GetTickCount value by which the run must end; 0: none
};

void RunFileFamily(const CorpusOptions& options, CCorpusReport* report);
void RunCommandLineFamily(const CorpusOptions& options, CCorpusReport* report);
void RunMessageFamily(const CorpusOptions& options, CCorpusReport* report);
// The message family's sequences for the main program (part of the family's run).
void RunMessageSequences(const CorpusOptions& options, HWND manager, CCorpusReport* report);
// The message family's sequences for the manager (part of the family's run).
void RunManagerSequences(const CorpusOptions& options, CCorpusReport* report);
void RunHidFamily(const CorpusOptions& options, CCorpusReport* report);

// The worker side of the families that run their cases in worker processes; the
// process's exit code.
int RunFileWorker(const std::string& row, unsigned long long seed, long first, long total);
int RunHidWorker(const std::string& row, unsigned long long seed, long first, long total);
