// CWinMan: a snapshot of every top-level window with its rectangle, placement, title
// and process, marking those that look like application windows.
#pragma once

#include <windows.h>

#include "classlib/Collections.h"

struct WINMANWND {
    DWORD cbSize;  // sizeof(WINMANWND)
    HWND hWnd;
    DWORD dwProcessId;
    RECT rcWindow;  // screen coordinates
    WINDOWPLACEMENT placement;
    WCHAR szTitle[256];  // cut to fit
    DWORD bAppWindow;    // 1 when the window passes the application-window rule
};

class CWinManArray : public CArray<WINMANWND> {};

// Which windows count as application windows.
enum class WinManRule {
    // No parent (GetParent, which also gives a pop-up's owner), no tool-window style,
    // a caption, visible, and a title that is neither empty nor "Program Manager".
    MainProgram,
    // The manager's rule: neither parent nor owner, no tool-window style, visible,
    // and such a title; no caption needed.
    Manager,
};

class CWinMan {
public:
    explicit CWinMan(WinManRule rule = WinManRule::MainProgram) : m_rule(rule) {}
    virtual ~CWinMan() = default;

    // Empties the list and records every top-level window (EnumWindows order).
    void Refresh();
    const CWinManArray& GetWindows() const { return m_windows; }
    // The record of a window, or null.
    const WINMANWND* Find(HWND window) const;

    // The rule alone, for a window and its title.
    static BOOL IsApplicationWindow(HWND window, LPCWSTR title, WinManRule rule);

private:
    static BOOL CALLBACK AddWindow(HWND window, LPARAM self);

    WinManRule m_rule;
    CWinManArray m_windows;
};
