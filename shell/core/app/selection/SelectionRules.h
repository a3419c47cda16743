// The rules of the instance and monitor selection that need no window: which model
// a touch device is, which resolution a model's monitor has, and which monitor is
// free for this instance.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/Collections.h"
#include "classlib/String.h"
#include "monitors/MonitorMatch.h"

// Model codes 100..112 of the touch monitors; device types are 101..113.
// A device type outside 101..113 gives fallback (the command line's target).
int ModelCodeOfDeviceType(int deviceType, int fallback);

// The resolution of a model's monitor; FALSE for a code of no model.
BOOL ResolutionOfModel(int modelCode, SIZE* size);

// One candidate monitor: its index in the monitor list and its device name.
struct MonitorCandidate {
    int index;
    CString deviceName;
};

// Keeps the candidates whose name equals one of the touch devices' display names,
// ignoring case, in candidate order; an empty name list keeps every candidate.
std::vector<MonitorCandidate> KeepTouchDisplays(const std::vector<MonitorCandidate>& candidates,
                                                const CStringArray& touchDisplayNames);

// The touch devices' displays (named by the touch library) that run at no model's
// resolution, in the order of modes: a touch monitor set to another size than its
// panel's. An instance whose model finds no monitor of its own resolution among the
// touch displays runs on one of these; without them it could never start, and the
// manager would start it again and again.
std::vector<CString> TouchDisplaysAtOtherSizes(const std::vector<DisplayDeviceMode>& modes,
                                               const CStringArray& touchDisplayNames);

// The index of the first candidate whose name (compared exactly) no other instance
// uses; -1 when all are taken.
int FirstFreeCandidate(const std::vector<MonitorCandidate>& candidates, const CStringArray& monitorsInUse);

// TRUE when text equals one of the list, ignoring case.
BOOL ContainsNoCase(const CStringArray& list, LPCWSTR text);

// The TV screen to choose among the free ones: the one at the stored rectangle, or
// else the first of the largest area; -1 when there is none.
int ChooseTvScreen(const std::vector<RECT>& candidates, const RECT& stored);
