// Running a row's cases in worker processes (this program started again with
// --worker), so that a case that crashes or hangs costs only its worker: the runner
// counts it, starts a new worker at the next case and goes on.
//
// A worker writes one line per step on its standard output:
//   "B <n>"               case n begins
//   "E <n> ok"            case n ended well
//   "E <n> changed <why>" case n changed or lost a file that it should not have
//   "D"                   every case is done
#pragma once

#include <windows.h>

#include <string>

#include "CorpusReport.h"

struct WorkerRun {
    std::string family;  // the worker's family argument
    std::string row;
    unsigned long long seed = 0;
    long cases = 0;
    DWORD caseTimeoutMs = 30000;  // a case taking longer counts as a hang
    unsigned long deadline = 0;   // the run's (see RowResult::OutOfTime)
};

void RunRowInWorkers(const WorkerRun& run, RowResult* result);

// For the worker's side: reports steps on standard output, at once.
void WorkerBegin(long n);
void WorkerEnd(long n, const char* verdict, const std::string& why = std::string());
void WorkerDone();
// Makes a crash end the worker at once with its exception code (no debugger, no
// dialog), so the runner sees it.
void InstallWorkerCrashHandling();
