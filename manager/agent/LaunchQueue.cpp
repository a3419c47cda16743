/*
 * Holds the rules of the launch queue without threads or locks; a caller that shares the queue
 * must hold its lock, also while it uses a returned entry pointer, which points into the vector.
 * Devices and answers are first tallied per target, and the rebuild turns the difference into
 * entries. The find functions then tell an entry's state from its window and flags.
 */
#include "agent/LaunchQueue.h"

#include "agent/ManagerIpcCodes.h"

void TargetCounts::AddDevice(int deviceType) {
    // Type 103 gives target 2; type 100 gives -1 and is ignored.
    const int target = deviceType - kFirstTouchDeviceType;
    if (target >= 0 && target < kTargetCount) ++devices[target];
}

void TargetCounts::AddAnswer(LRESULT answer) {
    // Answer 205 counts as running for target 5, answer 150 as unassigned.
    if (answer >= kAnswerTargetFirst && answer < kAnswerTargetFirst + kTargetCount)
        ++running[answer - kAnswerTargetFirst];
    else if (answer >= kAnswerNoTargetFirst && answer <= kAnswerNoTargetLast)
        ++unassigned;
}

DWORD PackTouchLcdParam(int useAsTouchMouse, int touchMouseMode, int returnFocus) {
    // Values 1, 2 and 1 pack to 0x00010201.
    const WORD low = static_cast<WORD>((static_cast<WORD>(touchMouseMode & 0xFF) << 8) | static_cast<WORD>(returnFocus));
    return (static_cast<DWORD>(useAsTouchMouse) << 16) | low;
}

CString FormatLaunchCommandLine(int sequence, HWND manager, int target, DWORD touchLcdParam) {
    CString text;
    // The parameter is printed as a signed number, so one with its top bit set appears negative.
    text.Format(L"/device %.4d /hwnd:%d /target:%d /touchlcdparam:%d", sequence,
                static_cast<int>(reinterpret_cast<INT_PTR>(manager)), target, static_cast<int>(touchLcdParam));
    return text;
}

CString ReplaceTouchLcdParam(const CString& commandLine, DWORD touchLcdParam) {
    const int at = commandLine.Find(L"/touchlcdparam");
    if (at <= 0) return commandLine;
    // Everything after the switch is cut too, so it must stay the last one in
    // FormatLaunchCommandLine.
    CString text = commandLine.Left(at);
    text.AppendFormat(L"/touchlcdparam:%d", static_cast<int>(touchLcdParam));
    return text;
}

int RebuildLaunchQueue(LaunchQueue& queue, const TargetCounts& counts, const int (&enable)[kModelRowCount],
                       HWND manager, DWORD touchLcdParam) {
    queue.clear();
    int sequence = 0;
    for (int target = 0; target < kTargetCount; ++target) {
        // Only 0 keeps a model off: 2 (not yet shown in the menu) starts its programs too.
        if (enable[ModelRowOfTarget(target)] == 0) continue;
        // Three devices and one running program of target 2 give two entries with /target:102.
        // More programs than devices give none. The sequence number runs on across targets.
        for (int missing = counts.devices[target] - counts.running[target]; missing > 0; --missing) {
            LaunchEntry entry;
            entry.commandLine = FormatLaunchCommandLine(sequence++, manager, kTargetCodeBase + target, touchLcdParam);
            queue.push_back(entry);
        }
    }
    return sequence;
}

LaunchEntry* NextEntryToLaunch(LaunchQueue& queue) {
    for (LaunchEntry& entry : queue)
        if (!entry.window && !entry.launched && !entry.givenUp) return &entry;
    return nullptr;
}

LaunchEntry* FindStartedEntry(LaunchQueue& queue, HWND window) {
    for (LaunchEntry& entry : queue)
        if (entry.window == window && !entry.launched) return &entry;
    return nullptr;
}

LaunchEntry* FindEntryStartedWithoutWindow(LaunchQueue& queue) {
    for (LaunchEntry& entry : queue)
        if (entry.startedWithoutWindow && !entry.window && !entry.launched) return &entry;
    return nullptr;
}

bool ShouldCloseTapdeck(LRESULT answer, int target) {
    // Tested before -1, so a program answering 0 (not ready) is not asked to quit even when all
    // are to close.
    if (answer < kAnswerNoTargetFirst) return false;
    if (target == -1) return true;
    if (target == kBusinessModelRow)
        return answer == 110 || answer == 111 || answer == 112 || answer == 210 || answer == 211 || answer == 212;
    // Target 3 matches answers 103 and 203.
    return answer == kAnswerNoTargetFirst + target || answer == kAnswerTargetFirst + target;
}

UINT RetryDelayAfterFailures(int failures) {
    constexpr UINT kFirstRetryDelayMs = 700;
    // The lower bound also keeps the shift from going negative. One failure gives 700 << 0 = 700
    // ms, four give 700 << 3 = 5600 ms.
    if (failures < 1 || failures >= kMaxLaunchFailures) return 0;
    return kFirstRetryDelayMs << (failures - 1);
}
