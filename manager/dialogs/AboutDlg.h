// CAbout: the tray menu's about dialog, showing the installed version and a link that
// opens the third-party notices installed beside the programs.
#pragma once

#include "dialogs/ManagerModelessDialog.h"

class CAbout : public CManagerModelessDialog {
public:
    explicit CAbout(const CManagerLanguage* language, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Caption and labels; the partner edition (CMPNID 14) shows its own homepage
    // and e-mail and no notice line.
    void ApplyLanguage() override;

    CString m_strVersion;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// "Ver.Bld" of the installation (HKLM "SOFTWARE\OSTREL\Tapdeck"); "." without them.
CString ReadInstalledVersionText();
// The third-party notices the installer put beside the programs (ThirdPartyNotices.txt).
CString ThirdPartyNoticesPath();
