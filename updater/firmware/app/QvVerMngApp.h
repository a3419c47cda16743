// CKELVOAutoUpdateManagerApp: the firmware updater QvVerMng. One instance per
// logged-on user; GDI+ for the skinned dialog; DPI awareness so that Windows does not
// stretch the window; one modal CKelvoAutoUpdateManagerDlg, which reads the command
// line itself.
#pragma once

#include <windows.h>

#include "classlib/App.h"

class CKELVOAutoUpdateManagerApp : public CWinApp {
public:
    CKELVOAutoUpdateManagerApp() : CWinApp(L"QvVerMng") {}

    // Always FALSE: the program ends when its dialog closes.
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    ULONG_PTR m_gdiplusToken = 0;
};
