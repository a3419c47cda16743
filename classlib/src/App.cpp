/*
 * Runs a GUI program from its start to its exit code. RunApplication stores the start parameters
 * and calls InitInstance, and on success enters the message loop, which does idle work whenever
 * the queue is empty. Each message is offered to the wrapped windows before it is dispatched.
 */
#include "classlib/App.h"

#include "classlib/DialogsMadeAhead.h"
#include "classlib/HandlingWatch.h"
#include "classlib/LibrarySearch.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

CWinApp::CWinApp(LPCWSTR appName) : m_strAppName(appName) {
    // The first object constructed becomes the application; a later one does not replace it.
    if (!g_app) g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

void CWinApp::DoIdleWork() {
    MSG msg;
    // The message is left in the queue for GetMessageW, and idle work stops between two dialogs
    // once one is waiting.
    while (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        CHandlingScope making("a dialog window made ahead while idle");
        if (!MakeDialogAheadWhileIdle()) return;
    }
}

int CWinApp::Run() {
    m_running = true;
    MSG msg;
    for (;;) {
        DoIdleWork();
        // 0 stands for WM_QUIT and -1 for an error; both end the loop.
        if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        CHandlingScope handling(msg, "the main loop");
        if (PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    m_running = false;
    if (msg.message == WM_QUIT) m_nExitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    // From the target window up through its parents, stopping after the main window.
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
        if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
        if (m_pMainWnd && wnd == m_pMainWnd) break;
    }
    return FALSE;
}

void CWinApp::OnMainWindowGone() {
    m_pMainWnd = nullptr;
    if (m_running) ::PostQuitMessage(0);
}

int CWinApp::RunApplication(HINSTANCE instance, LPCWSTR commandLine, int cmdShow) {
    // Before anything is loaded at run time: no library from the current folder or PATH.
    AfxRestrictLibrarySearch();
    m_hInstance = instance;
    m_commandLine = commandLine ? commandLine : L"";
    m_lpCmdLine = m_commandLine;
    m_nCmdShow = cmdShow;
    if (!InitInstance()) {
        if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->DestroyWindow();
        return ExitInstance();
    }
    return Run();
}
