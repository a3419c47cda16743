// Prints the display monitors Windows reports and the switches of this program's
// own command line.
#include <windows.h>

#include <cstdio>

#include "cmdline/CmdLineParser.h"

namespace {

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        wprintf(L"monitor %ls: %ld,%ld-%ld,%ld (%ldx%ld)%ls\n", info.szDevice, r.left, r.top, r.right, r.bottom,
                r.right - r.left, r.bottom - r.top, (info.dwFlags & MONITORINFOF_PRIMARY) ? L" primary" : L"");
    }
    return TRUE;
}

// The arguments after the program name.
LPCWSTR Arguments(LPCWSTR line) {
    bool quoted = false;
    for (; *line; ++line) {
        if (*line == L'"') quoted = !quoted;
        else if (*line == L' ' && !quoted) break;
    }
    while (*line == L' ') ++line;
    return line;
}

}  // namespace

int wmain() {
    EnumDisplayMonitors(nullptr, nullptr, &PrintMonitor, 0);
    const LPCWSTR arguments = Arguments(GetCommandLineW());
    CCmdLineParser parser(arguments);
    wprintf(L"command line: %ls\n", arguments);
    for (const auto& entry : parser.GetSwitches())
        wprintf(L"  switch %ls = \"%ls\"\n", entry.first.GetString(), entry.second.GetString());
    fflush(stdout);
    return 0;
}
