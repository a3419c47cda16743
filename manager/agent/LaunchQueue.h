// The launch queue: which main programs the manager still has to start, one per
// attached touch monitor of an enabled model that no running main program serves.
// Pure logic; the agent (LaunchAgent.h) fills the counts and starts the entries.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"
#include "options/ModelTable.h"

// Touch device types 101..113 are targets 0..12; the main program is told the
// target code 100 + target.
constexpr int kFirstTouchDeviceType = 101;
constexpr int kTargetCodeBase = 100;

struct LaunchEntry {
    CString commandLine;
    HWND window = nullptr;  // the started program's main window; 0 while queued
    BOOL launched = FALSE;  // the program reported a finished start
    int failures = 0;       // starts that reported no free monitor
    BOOL givenUp = FALSE;   // too many failures: not started again until the next rebuild
    // Started, but its window did not show in time (a slow start): the program's own
    // report, when it comes, names the window.
    BOOL startedWithoutWindow = FALSE;
};
using LaunchQueue = std::vector<LaunchEntry>;

// What the rebuild counts: attached devices and running main programs per target.
struct TargetCounts {
    int devices[kTargetCount] = {};
    int running[kTargetCount] = {};
    int unassigned = 0;  // running main programs still choosing their monitor

    // A touch device of the given type; other types change nothing.
    void AddDevice(int deviceType);
    // A main program's answer to AGENT_TD_RU_TD; 0 and unknown answers change nothing.
    void AddAnswer(LRESULT answer);
};

// The touch-LCD parameter: bits 16 and up UseAsTouchMouse, bits 8-15 the low byte
// of TouchMouseMode, bits 0-7 ReturnFocus (its low 16 bits are the 16-bit OR of
// the two lower parts, so a value out of range is kept as it is).
DWORD PackTouchLcdParam(int useAsTouchMouse, int touchMouseMode, int returnFocus);

// "/device %.4d /hwnd:%d /target:%d /touchlcdparam:%d"
CString FormatLaunchCommandLine(int sequence, HWND manager, int target, DWORD touchLcdParam);
// The queued command line with its "/touchlcdparam" switch (not at the start) cut
// off and the new value appended; unchanged when it has none.
CString ReplaceTouchLcdParam(const CString& commandLine, DWORD touchLcdParam);

// Empties the queue and appends one entry per missing main program of every enabled
// target (Enable value of its model row not 0), in target order, numbered from 0.
// Returns the number of entries appended.
int RebuildLaunchQueue(LaunchQueue& queue, const TargetCounts& counts, const int (&enable)[kModelRowCount],
                       HWND manager, DWORD touchLcdParam);

// The first entry neither started, launched nor given up, or null.
LaunchEntry* NextEntryToLaunch(LaunchQueue& queue);
// The first entry started with this window and not yet launched, or null.
LaunchEntry* FindStartedEntry(LaunchQueue& queue, HWND window);
// The entry whose program was started without its window being found; null when none.
LaunchEntry* FindEntryStartedWithoutWindow(LaunchQueue& queue);

// Whether CloseTapdecks(target) asks a main program with this answer to quit:
// target -1 closes every running one, target 10 (the business row) the business
// targets 10..12, any other target t its own.
bool ShouldCloseTapdeck(LRESULT answer, int target);

// A main program that finds no free monitor is started again after a delay that
// doubles with each failure (700 ms, 1.4 s, 2.8 s, 5.6 s); after the fifth failure
// its entry is given up until the queue is rebuilt (a monitor comes or goes).
constexpr int kMaxLaunchFailures = 5;
// The delay before the next start of an entry with this many failures, or 0 when
// the entry is to be given up.
UINT RetryDelayAfterFailures(int failures);
