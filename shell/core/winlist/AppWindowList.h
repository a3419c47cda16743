// EnumAppWindows: the applications a task switcher shows, one entry per
// application, grouped by owner chain the way the system's own switcher does: an
// application's owned dialogs and pop-ups join its entry; an owned window with
// WS_EX_APPWINDOW stands on its own; tool windows make no entry of their own.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/String.h"

struct APPWINDOWENTRY {
    static constexpr int kMaxWindows = 16;
    // So far only tool windows were seen for this entry; removed at the end of a build.
    static constexpr DWORD kOnlyToolWindows = 0x20000000;

    CString path;         // the process's program file; empty when it cannot be read
    int nameOffset = 0;   // where the file name starts in path
    DWORD processId = 0;
    HWND window = nullptr;  // the application's root window
    HWND windows[kMaxWindows] = {};  // the first is the window that made the entry
    DWORD windowCount = 0;
    WCHAR title[128] = {};
    DWORD flags = 0;

    LPCWSTR GetFileName() const { return path.GetString() + nameOffset; }
};

class EnumAppWindows {
public:
    EnumAppWindows() = default;
    virtual ~EnumAppWindows() = default;
    EnumAppWindows(const EnumAppWindows&) = delete;
    EnumAppWindows& operator=(const EnumAppWindows&) = delete;

    // Rebuilds the entries from the input desktop's windows; returns their number.
    int Refresh();
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Null outside the list.
    const APPWINDOWENTRY* GetEntry(int index) const;
    // The entry whose root window is window, or null.
    const APPWINDOWENTRY* FindByWindow(HWND window) const;

private:
    static BOOL CALLBACK OnWindow(HWND window, LPARAM self);
    void AddWindow(HWND window);
    APPWINDOWENTRY* FindEntry(HWND root) const;
    APPWINDOWENTRY* CreateEntry(HWND root, HWND window);

    HDESK m_desktop = nullptr;      // the input desktop while a build runs
    HWND m_shellWindow = nullptr;   // owner chains stop here
    std::vector<std::unique_ptr<APPWINDOWENTRY>> m_entries;
};
