/*
 * Takes a snapshot of the top-level windows, one record each, in the order EnumWindows gives them.
 * Windows that fail the application test are recorded too, with bAppWindow 0. The records do not
 * follow later changes until Refresh runs again.
 */
#include "winlist/WinMan.h"

void CWinMan::Refresh() {
    m_windows.RemoveAll();
    EnumWindows(&CWinMan::AddWindow, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK CWinMan::AddWindow(HWND window, LPARAM self) {
    auto* list = reinterpret_cast<CWinMan*>(self);
    WINMANWND record = {};
    record.cbSize = sizeof(record);
    record.hWnd = window;
    GetWindowThreadProcessId(window, &record.dwProcessId);
    GetWindowRect(window, &record.rcWindow);
    record.placement.length = sizeof(record.placement);
    GetWindowPlacement(window, &record.placement);
    GetWindowTextW(window, record.szTitle, ARRAYSIZE(record.szTitle));
    record.bAppWindow = IsApplicationWindow(window, record.szTitle, list->m_rule) ? 1 : 0;
    list->m_windows.Add(record);
    return TRUE;
}

BOOL CWinMan::IsApplicationWindow(HWND window, LPCWSTR title, WinManRule rule) {
    // For a pop-up window GetParent returns the owner, so owned pop-ups fail under both rules. The
    // owner test below also drops owned windows that are not pop-ups, for Manager only.
    if (GetParent(window)) return FALSE;
    if (rule == WinManRule::Manager && GetWindow(window, GW_OWNER)) return FALSE;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (exStyle & WS_EX_TOOLWINDOW) return FALSE;
    if (rule == WinManRule::MainProgram && !(style & WS_CAPTION)) return FALSE;
    if (!IsWindowVisible(window)) return FALSE;
    // The shell's desktop window carries this title.
    return title && *title && _wcsicmp(title, L"Program Manager") != 0;
}

// The pointer leads into the list itself, so it must not be kept across a Refresh.
const WINMANWND* CWinMan::Find(HWND window) const {
    for (const WINMANWND& record : m_windows)
        if (record.hWnd == window) return &record;
    return nullptr;
}
