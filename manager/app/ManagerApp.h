// CPalmoUIManagerApp: the manager program ("Tapdeck Manager"), the resident tray
// program of each logon session. It takes no command line: the registry key
// "SOFTWARE\OSTREL\Tapdeck", its XML profile and its language file tell it all.
#pragma once

#include <memory>

#include "app/ManagerDlg.h"
#include "app/SingleInstanceApp.h"

constexpr LPCWSTR kManagerInstanceName = L"PALMOUIMAN_63AB1FC5-43B0-4116-9533-DFFD67A7BE97";

class CPalmoUIManagerApp : public CSIWinApp {
public:
    CPalmoUIManagerApp();
    ~CPalmoUIManagerApp() override;

    // Starts the hidden dialog; FALSE when another manager runs or the dialog
    // cannot be made.
    BOOL InitInstance() override;
    // Destroys the dialog (its shut-down runs when no quit ran it), then saves the profile.
    int ExitInstance() override;

private:
    std::unique_ptr<CPalmoUIManagerDlg> m_pDialog;
};
