// The matching rules behind CMonitorList's searches, over plain data so they can be
// checked without the machine's monitors.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

// One display device and its current mode (all zero when it could not be read).
struct DisplayDeviceMode {
    CString deviceName;  // e.g. \\.\DISPLAY2
    CString adapter;     // the device string, e.g. "DisplayLink Graphics"
    DWORD width = 0;
    DWORD height = 0;
    DWORD bitsPerPixel = 0;
};

// The index of the first rectangle with the largest overlap with rect; -1 when rect
// is null or overlaps none of them.
int FindBestOverlap(const std::vector<RECT>& monitors, const RECT* rect);

// The device names of the displays running at width x height at 32 bits per pixel,
// of the named adapter (ignoring case) or, when adapter is null, of any adapter.
std::vector<CString> MatchDisplayModes(const std::vector<DisplayDeviceMode>& modes, LPCWSTR adapter, int width,
                                       int height);

// The displays Windows lists (EnumDisplayDevices) with their current modes.
std::vector<DisplayDeviceMode> ReadDisplayModes();
