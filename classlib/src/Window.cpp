#include "classlib/Window.h"

#include "classlib/App.h"
#include "classlib/HandlingWatch.h"
#include "PostedDestroyGuard.h"
#include "WindowObjectMap.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

const wchar_t kObjectProperty[] = L"Classlib.CWnd";
const wchar_t kWindowClass[] = L"ClasslibWindow";

// The object whose window is being created on this thread: its first messages
// arrive before CreateWindowEx returns the handle.
thread_local CWnd* t_creating = nullptr;

// Classes registered by a DLL outlive an unload; when the DLL comes back (maybe at
// another address) the old registration is replaced rather than failing.
bool RegisterLibraryClass(WNDPROC proc) {
    const HINSTANCE module = AfxGetInstanceHandle();
    WNDCLASSEXW existing = {sizeof(existing)};
    if (GetClassInfoExW(module, kWindowClass, &existing)) {
        if (existing.lpfnWndProc == proc) return true;
        UnregisterClassW(kWindowClass, module);
    }
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

CWnd::~CWnd() {
    if (m_hWnd) {
        // The derived parts are already gone: let the window die without us.
        HWND hwnd = m_pfnSuper ? UnsubclassWindow() : Detach();
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    }
}

LPCWSTR CWnd::LibraryWindowClass() {
    static const bool registered = RegisterLibraryClass(&CWnd::StaticWndProc);
    return registered ? kWindowClass : nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    if (m_hWnd) return FALSE;
    const bool ownClass = className == nullptr;
    if (ownClass && !(className = LibraryWindowClass())) return FALSE;
    m_bMessageOnly = parent == HWND_MESSAGE;
    CWnd* previous = t_creating;
    t_creating = this;
    HWND hwnd = ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, idOrMenu,
                                  AfxGetInstanceHandle(), param);
    t_creating = previous;
    if (!hwnd) {
        m_hWnd = nullptr;
        return FALSE;
    }
    // A window of a foreign class reaches us only once subclassed.
    if (!ownClass && FromHandlePermanent(hwnd) != this) SubclassWindow(hwnd);
    return TRUE;
}

BOOL CWnd::CreateMessageOnly(LPCWSTR windowName) {
    return CreateEx(0, nullptr, windowName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) return FALSE;
    m_hWnd = hwnd;
    ::SetPropW(hwnd, kObjectProperty, this);
    RememberWindowObject(hwnd, this);
    m_destroyGuard = GuardAgainstPostedDestroy(hwnd);
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd) {
        ::RemovePropW(hwnd, kObjectProperty);
        ForgetWindowObject(hwnd, this);
    }
    m_hWnd = nullptr;
    ReleaseDestroyGuard(m_destroyGuard);
    m_destroyGuard = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd)) return FALSE;
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StaticWndProc)));
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper && m_hWnd) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* object = FindWindowObject(hwnd)) return object;
    return static_cast<CWnd*>(::GetPropW(hwnd, kObjectProperty));
}

void CWnd::GetWindowText(CString& text) const {
    const int length = ::GetWindowTextLengthW(m_hWnd);
    ::GetWindowTextW(m_hWnd, text.GetBuffer(length), length + 1);
    text.ReleaseBuffer();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_CLOSE:
        // A message-only window serves its owner in the program, which ends it with
        // DestroyWindow; any program can find it and post a close, which would take
        // the owner's feature away until a restart.
        if (m_bMessageOnly) return 0;
        break;
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void CWnd::OnTimer(UINT_PTR id) { DefWindowProc(WM_TIMER, id, 0); }

LRESULT CALLBACK CWnd::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (!wnd && t_creating && !t_creating->m_hWnd) {
        wnd = t_creating;
        wnd->Attach(hwnd);
    }
    if (!wnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);

    CHandlingScope handling(hwnd, message, wParam, lParam, wnd);
    const LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        if (wnd->m_pfnSuper) wnd->UnsubclassWindow();
        else wnd->Detach();
        // A running program ends with its main window.
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == wnd) app->OnMainWindowGone();
        wnd->PostNcDestroy();
    }
    return result;
}
