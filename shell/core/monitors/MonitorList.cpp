/*
 * Keeps a snapshot of the desktop's monitors and answers questions about it by index. Refresh
 * fills the records through the AddMonitor callback and the other methods only read them, so a
 * list never refreshed answers as an empty one. The overlap and resolution searches hand plain
 * data to the matching functions and turn the result back into list indexes.
 */
#include "monitors/MonitorList.h"

#include "monitors/MonitorMatch.h"

namespace {

const RECT kEmptyRect = {0, 0, 0, 0};

}  // namespace

// The callbacks run before EnumDisplayMonitors returns, so the list is complete here. Pointers
// from GetRecord and GetDeviceName lead into the records and must not be kept across this call.
void CMonitorList::Refresh() {
    m_records.clear();
    // Every monitor of the desktop, as the screen's DC would give them; that DC costs
    // milliseconds under Wine, and every layered dialog refreshes its list as it is made.
    EnumDisplayMonitors(nullptr, nullptr, &CMonitorList::AddMonitor, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK CMonitorList::AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM self) {
    MONITORRECORD record = {};
    record.hMonitor = monitor;
    // This size asks for the extended structure; with the plain MONITORINFO size szDevice would
    // stay empty and the searches by name would fail.
    record.info.cbSize = sizeof(record.info);
    if (GetMonitorInfoW(monitor, &record.info)) {
        record.primary = (record.info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0;
        reinterpret_cast<CMonitorList*>(self)->m_records.push_back(record);
    }
    // Goes on even after a failed read, so one monitor cannot hide those after it.
    return TRUE;
}

const MONITORRECORD* CMonitorList::GetRecord(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return &m_records[static_cast<size_t>(index)];
}

HMONITOR CMonitorList::GetMonitorHandle(int index) const {
    const MONITORRECORD* record = GetRecord(index);
    return record ? record->hMonitor : nullptr;
}

RECT CMonitorList::GetMonitorRect(int index) const {
    const MONITORRECORD* record = GetRecord(index);
    return record ? record->info.rcMonitor : kEmptyRect;
}

RECT CMonitorList::GetWorkRect(int index) const {
    const MONITORRECORD* record = GetRecord(index);
    return record ? record->info.rcWork : kEmptyRect;
}

BOOL CMonitorList::IsPrimary(int index) const {
    const MONITORRECORD* record = GetRecord(index);
    return record && record->primary;
}

LPCWSTR CMonitorList::GetDeviceName(int index) const {
    const MONITORRECORD* record = GetRecord(index);
    return record ? record->info.szDevice : nullptr;
}

int CMonitorList::GetPrimaryIndex() const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_records[static_cast<size_t>(i)].primary) return i;
    return -1;
}

int CMonitorList::FindByDeviceName(LPCWSTR name) const {
    if (!name) return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (_wcsicmp(m_records[static_cast<size_t>(i)].info.szDevice, name) == 0) return i;
    return -1;
}

int CMonitorList::FindBestMonitor(const RECT* rect) const {
    std::vector<RECT> monitors;
    for (const MONITORRECORD& record : m_records) monitors.push_back(record.info.rcMonitor);
    return FindBestOverlap(monitors, rect);
}

void CMonitorList::AppendIndexesOf(CArray<int, int>& out, const std::vector<CString>& deviceNames) const {
    // Walking the records outside gives indexes in list order, and the break adds a monitor once
    // even if its name is repeated.
    for (int i = 0; i < GetCount(); ++i) {
        const CString name(m_records[static_cast<size_t>(i)].info.szDevice);
        for (const CString& match : deviceNames) {
            if (name == match) {
                out.Add(i);
                break;
            }
        }
    }
}

void CMonitorList::FindByResolution(CArray<int, int>& out, int width, int height) const {
    AppendIndexesOf(out, MatchDisplayModes(ReadDisplayModes(), nullptr, width, height));
}

void CMonitorList::FindByAdapterAndResolution(CArray<int, int>& out, LPCWSTR adapter, int width, int height) const {
    // MatchDisplayModes takes a null adapter to mean any adapter, so null must stop here.
    if (!adapter) return;
    AppendIndexesOf(out, MatchDisplayModes(ReadDisplayModes(), adapter, width, height));
}
