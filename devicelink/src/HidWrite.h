// Writing one output report to a HID interface opened for overlapped access, waiting
// for it a bounded time: a device that never takes the report (a driver that does not
// complete the write) holds up neither the writer nor whoever waits for the writer
// (the end of the library waits for every send in progress).
#pragma once

#include <windows.h>

#include <vector>

// True when the whole report was written within waitMs. A write that was not is
// cancelled; one whose cancel does not end either is let go with the buffer and the
// OVERLAPPED the system may still use (they are never freed), never waited for
// without end.
bool WriteReportWithin(HANDLE handle, const std::vector<BYTE>& report, DWORD waitMs);
