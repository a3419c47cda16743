// CTapdeckApp: the main program object. It keeps the two profiles (the selected
// device's and the common one), runs GDI+ and the main dialog, and stamps the
// device profile as in use while the program serves that device.
#pragma once

#include <windows.h>

#include "classlib/Dialog.h"
#include "profile/XmlProfile.h"
#include "profile/XmlWinApp.h"

class CTapdeckApp : public CXmlWinApp {
public:
    CTapdeckApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Switches the device profile to the file of this device (name: its adapter
    // text), marks it in use and saves it.
    void LoadDeviceProfile(LPCWSTR deviceName);
    // Saves the device profile when it changed.
    void SaveProfile();
    // Ends the process where it stands, after saving the profiles as the exit does: no
    // frame below returns, and no library is unloaded or told to end. For an end that
    // cannot wait for code still running below it.
    void EndProcessNow(UINT exitCode);
    int GetCommonProfileInt(LPCWSTR section, LPCWSTR key, int defaultValue) const;

    // %APPDATA%\OSTREL\Tapdeck\ (made when missing).
    static CString ProfileFolder();

    CXmlProfile m_commonProfile;
    ULONG_PTR m_gdiplusToken = 0;

private:
    void RunMainDialog(CDialog& dialog);
};

CTapdeckApp* TapdeckApp();
