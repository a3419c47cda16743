// CSIWinApp: a program object of which one instance runs per session. The first
// instance holds a named mutex; a later one finds the first by a registered probe
// message, brings it forward and ends.
#pragma once

#include <windows.h>

#include "profile/XmlWinApp.h"

class CSIWinApp : public CXmlWinApp {
public:
    // instanceName: the mutex name; probeMessageName: the message the running
    // instance answers with its own id.
    CSIWinApp(LPCWSTR instanceName, LPCWSTR probeMessageName, LPCWSTR appName = nullptr);
    ~CSIWinApp() override;

    // The mutex name for a scope: 0 the bare name, 1 per desktop, 2 per logon
    // session, 3 per user.
    CString GetInstanceName(int scope) const;
    // FALSE (after raising the running instance, when it answers) when another
    // instance runs; otherwise loads the profile and starts the program.
    BOOL InitInstance() override;

    UINT GetProbeMessage() const { return m_probeMessage; }

protected:
    CString m_strInstanceName;
    int m_nScope = 0;
    UINT m_probeMessage;

private:
    HANDLE m_hMutex = nullptr;
};

// Enumeration callback over PreviousInstanceSearch: asks each top-level window with
// the probe (200 ms at most); the window that answers with the probe's id is stored
// in found and ends the enumeration.
struct PreviousInstanceSearch {
    UINT probeMessage;
    HWND found;
};
BOOL CALLBACK FindPreviousInstanceProc(HWND window, LPARAM search);
