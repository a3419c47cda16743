// CMonitorList: a snapshot of the monitors Windows shows, in the order
// EnumDisplayMonitors reports them; an index always means a position in that order.
// The snapshot does not follow display changes: owners refresh it on
// WM_DISPLAYCHANGE. Used on the user-interface thread.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/Collections.h"
#include "classlib/String.h"

struct MONITORRECORD {
    HMONITOR hMonitor;
    MONITORINFOEXW info;  // monitor and work-area rectangles, flags, device name
    BYTE primary;         // 1 for the primary monitor
};

class CMonitorList {
public:
    CMonitorList() = default;
    virtual ~CMonitorList() = default;

    // Forgets the records and enumerates the monitors again; a monitor whose
    // information cannot be read is left out.
    void Refresh();

    int GetCount() const { return static_cast<int>(m_records.size()); }
    // Null outside the list, as are the readers' empty answers below.
    const MONITORRECORD* GetRecord(int index) const;
    HMONITOR GetMonitorHandle(int index) const;
    // (0, 0, 0, 0) outside the list.
    RECT GetMonitorRect(int index) const;
    RECT GetWorkRect(int index) const;
    BOOL IsPrimary(int index) const;
    // The display device name, such as \\.\DISPLAY2; null outside the list.
    LPCWSTR GetDeviceName(int index) const;
    // The first record flagged primary; -1 when none.
    int GetPrimaryIndex() const;
    // The first monitor whose device name equals name, ignoring case; -1 when none.
    int FindByDeviceName(LPCWSTR name) const;

    // The first monitor with the largest overlap with rect; -1 for a null rect or
    // one on no monitor.
    int FindBestMonitor(const RECT* rect) const;
    // Appends (does not clear first) the index of every monitor whose display runs
    // at width x height at 32 bits per pixel.
    void FindByResolution(CArray<int, int>& out, int width, int height) const;
    // The same, counting only displays whose adapter description equals adapter,
    // ignoring case; nothing happens when adapter is null.
    void FindByAdapterAndResolution(CArray<int, int>& out, LPCWSTR adapter, int width, int height) const;

    // The monitor an owner has chosen (the instance selection's); -1 for none.
    int GetSelectedIndex() const { return m_selected; }
    void SetSelectedIndex(int index) { m_selected = index; }

private:
    static BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM self);
    void AppendIndexesOf(CArray<int, int>& out, const std::vector<CString>& deviceNames) const;

    std::vector<MONITORRECORD> m_records;
    int m_selected = -1;
};
