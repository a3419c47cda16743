// CWnd: a window owned by a C++ object. One window procedure serves every wrapped
// window; it finds the object kept with the HWND and calls its virtual WindowProc.
#pragma once

#include <windows.h>

#include "classlib/String.h"

// The module (EXE or DLL) this code is linked into: its instance and resource handle.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // className null: the library's own window class of this module.
    // parent HWND_MESSAGE makes a message-only window, which a WM_CLOSE does not end:
    // only DestroyWindow does.
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    // A hidden message-only window of the library's class.
    BOOL CreateMessageOnly(LPCWSTR windowName = nullptr);
    virtual BOOL DestroyWindow();

    // Routes an existing window's messages through this object.
    BOOL SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // The object that owns hwnd, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // --- messages ---
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A message of the program's loop meant for this window or one of its children,
    // before it is translated and dispatched; TRUE when it was handled here and must
    // go no further.
    virtual BOOL PreTranslateMessage(MSG*) { return FALSE; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(m_hWnd, id, elapseMs, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

    // --- state and geometry ---
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL MoveWindow(const RECT& r, BOOL repaint = TRUE) {
        return MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
    }
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }

    HWND m_hWnd = nullptr;

protected:
    virtual void OnTimer(UINT_PTR id);
    virtual void OnDestroy() {}
    // Called after the window is gone and the object detached; the object may delete itself here.
    virtual void PostNcDestroy() {}

    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LPCWSTR LibraryWindowClass();

    WNDPROC m_pfnSuper = nullptr;  // the original procedure of a subclassed window

private:
    bool m_bMessageOnly = false;
    // While attached: the guard of the window's thread against destroy notices that
    // another program posts (only the system's, sent by DestroyWindow, end a window).
    void* m_destroyGuard = nullptr;
};
