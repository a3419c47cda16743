/*
 * Refuses the end of the Windows session and counts the attempts, from a hidden window on its own
 * thread. The constructor waits until that thread has tried to create the window; the destructor
 * stops the thread before clearing the shared pointer.
 */
#include "ShutdownGuard.h"

namespace {

const wchar_t kClass[] = L"PalmoraCorpusShutdownGuard";
// WindowProc is static and finds the counter through this, so only one guard may exist at a time.
CShutdownGuard* g_guard = nullptr;

}  // namespace

CShutdownGuard::CShutdownGuard() {
    g_guard = this;
    m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, ThreadMain, this, 0, &m_threadId);
    if (m_thread) WaitForSingleObject(m_ready, 10000);
}

CShutdownGuard::~CShutdownGuard() {
    if (m_thread) {
        // Ends the message loop, so the window is destroyed by the thread that made it, as Windows
        // requires.
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
    }
    CloseHandle(m_ready);
    g_guard = nullptr;
}

// A thread of its own: the corpus's main thread often waits on programs.
DWORD WINAPI CShutdownGuard::ThreadMain(LPVOID self) {
    auto* guard = static_cast<CShutdownGuard*>(self);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    // Not message-only, since such a window would miss the broadcast session query.
    HWND window = CreateWindowW(kClass, L"corpus shutdown guard", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                                nullptr);
    SetEvent(guard->m_ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(window);
    return 0;
}

LRESULT CALLBACK CShutdownGuard::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYENDSESSION) {
        if (g_guard) InterlockedIncrement(&g_guard->m_attempts);
        return FALSE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
