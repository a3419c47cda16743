#include "DummyMsgWnd.h"

#include <atomic>

const wchar_t CDummyMsgWnd::kClassName[] = L"SLASH_MSG_WNDQV";

namespace {

std::atomic<bool> g_classRegistered{false};

bool RegisterWindowClass() {
    if (g_classRegistered) return true;
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = CDummyMsgWnd::kClassName;
    // Classes outlive the library that registered them: after an unload and a new load
    // the class is still there, and serves as it is.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    g_classRegistered = true;
    return true;
}

}  // namespace

BOOL CDummyMsgWnd::Create() {
    if (!RegisterWindowClass()) return FALSE;
    if (!CreateEx(0, kClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CDummyMsgWnd::Close() {
    if (!m_hWnd) return;
    if (GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId()) {
        DestroyWindow();
        return;
    }
    // Without this object the class's own procedure handles the close.
    const HWND hwnd = UnsubclassWindow();
    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

LRESULT CDummyMsgWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_callback && m_callback(message, wParam, lParam, m_user)) return 1;
    // Any program of the session can find this window and post it a close, which would
    // end the device list's arrival and removal notices until a restart. The library
    // ends it itself: DestroyWindow, or Close(), which lets go of the window first.
    if (message == WM_CLOSE) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}
