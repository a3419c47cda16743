#include "framework/app/AutoUpdateManagerApp.h"

#include <commctrl.h>

#include "framework/app/UpdaterProcess.h"

namespace wizet {

void SetProcessDpiAwareWhenAvailable() {
    wchar_t path[MAX_PATH] = {};
    ::GetSystemDirectoryW(path, MAX_PATH);
    lstrcatW(path, L"\\user32.dll");
    HMODULE user32 = ::LoadLibraryW(path);
    if (!user32) return;
    using SetDpiAwareFn = BOOL(WINAPI*)();
    if (auto setAware = reinterpret_cast<SetDpiAwareFn>(::GetProcAddress(user32, "SetProcessDPIAware"))) setAware();
    ::FreeLibrary(user32);
}

CKELVOAutoUpdateManagerApp::CKELVOAutoUpdateManagerApp(const UpdaterInstanceNames& names) : m_names(names) {}

BOOL CKELVOAutoUpdateManagerApp::TakeSingleInstance() {
    // The name is still taken for the process's life, but whether it was free tells
    // nothing: any process of the session may have taken it first. The instance that
    // runs is told by its program file.
    m_hMutex = ::CreateMutexA(nullptr, FALSE, CreateExclusionName(m_names.mutexName, 0));
    if (!FindInstanceAheadOfThisProcess()) return TRUE;
    if (HWND running = FindPreviousInstance(::RegisterWindowMessageA(m_names.probeMessage))) {
        ::SetForegroundWindow(running);
        if (::IsIconic(running)) ::ShowWindow(running, SW_RESTORE);
    }
    return FALSE;
}

BOOL CKELVOAutoUpdateManagerApp::InitInstance() {
    if (!TakeSingleInstance()) return FALSE;
    SetProcessDpiAwareWhenAvailable();
    m_gdiplus = std::make_unique<CGdiplusSession>();
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    RunDialog();
    return FALSE;
}

int CKELVOAutoUpdateManagerApp::ExitInstance() {
    m_gdiplus.reset();
    return CWinApp::ExitInstance();
}

}  // namespace wizet
