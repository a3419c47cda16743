// CTroubleshootDlg: the tray menu's troubleshooting dialog. It finds the graphics
// drivers' logon programs and NVIDIA's display service, offers to switch them off
// ("Try it") or on again ("Restore"), and then offers to restart Windows. The
// logon programs are switched by the display-helper tool, run elevated from the
// program folder (never from a folder the user can write to); the service is
// changed directly.
#pragma once

#include <memory>

#include "dialogs/ManagerModelessDialog.h"
#include "troubleshoot/StartupManager.h"
#include "troubleshoot/SystemActions.h"
#include "troubleshoot/TroubleshootPlan.h"

// The system changes the dialog makes, one call each (tests replace them).
class CTroubleshootActions {
public:
    virtual ~CTroubleshootActions() = default;
    virtual ServiceState ReadNvidiaService() { return ReadServiceState(kNvidiaServiceName); }
    virtual void DisableNvidiaService() { StopAndSetDemandStart(kNvidiaServiceName); }
    virtual void EnableNvidiaService() { SetAutoStartAndStart(kNvidiaServiceName); }
    // Runs the display-helper tool of the program folder with the switches and waits
    // for it; false when it could not be run (no program folder, no tool).
    virtual bool RunTool(const CString& programFolder, const CString& parameters);
    virtual bool AskReboot(HWND owner, const CString& question);
    virtual void Reboot() { RebootSystem(); }
};

class CTroubleshootDlg : public CManagerModelessDialog {
public:
    // userFolder: where the tool's disabled-entries file lies; programFolder: where
    // the tool lies. actions: null for the real system. runKey: the Run key read
    // under both roots.
    CTroubleshootDlg(const CManagerLanguage* language, CWnd* parent, const CString& userFolder,
                     const CString& programFolder, CTroubleshootActions* actions = nullptr,
                     LPCWSTR runKey = CStartupManager::kRunKey);

    BOOL OnInitDialog() override;
    // The texts, the state of the three items and the buttons.
    void Refresh();
    void ApplyLanguage() override { Refresh(); }

    void OnTryIt();
    void OnRestore();

    const TroubleshootState& GetState() const { return m_state; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void RunToolAndOfferReboot(const CString& parameters);

    CString m_strUserFolder;
    CString m_strProgramFolder;
    CString m_strRunKey;
    std::unique_ptr<CTroubleshootActions> m_ownActions;
    CTroubleshootActions* m_pActions;
    std::unique_ptr<CStartupManager> m_pStartup;
    TroubleshootState m_state;
};
