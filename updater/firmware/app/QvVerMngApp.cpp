/*
 * Runs the whole program from InitInstance: the single-instance claim comes first, then GDI+, DPI
 * awareness and the common controls, and last the modal dialog. ExitInstance shuts GDI+ down, and
 * a token of 0 tells it that GDI+ was not started.
 */
#include "app/QvVerMngApp.h"

#include <commctrl.h>
#include <gdiplus.h>

#include "app/SingleInstance.h"
#include "dialog/KelvoAutoUpdateManagerDlg.h"
#include "strings/FwNames.h"

namespace {

// Windows before Vista have no SetProcessDPIAware: it is looked up by name.
void BecomeDpiAware() {
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    if (!user32) return;
    using SetDpiAware = BOOL(WINAPI*)();
    if (auto setAware = reinterpret_cast<SetDpiAware>(GetProcAddress(user32, "SetProcessDPIAware"))) setAware();
    FreeLibrary(user32);
}

}  // namespace

BOOL CKELVOAutoUpdateManagerApp::InitInstance() {
    RegisterFwMessages();
    // Static, so the mutex handle outlives this function and is held until the process ends.
    static CSingleInstance instance;
    if (!instance.Claim(fwnames::kInstanceMutex, FwProbeMessage())) return FALSE;

    Gdiplus::GdiplusStartupInput startup;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &startup, nullptr);
    // Has to run before the process creates its first window, or Windows may ignore it.
    BecomeDpiAware();
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    CKelvoAutoUpdateManagerDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

int CKELVOAutoUpdateManagerApp::ExitInstance() {
    if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
    return CWinApp::ExitInstance();
}
