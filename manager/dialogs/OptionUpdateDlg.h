// COptionUpdate: the tray menu's update-option dialog. A radio button sets how the
// manager looks for updates (saved at once through the manager's dialog); "Check
// update now." asks the manager for an update check.
#pragma once

#include "dialogs/ManagerModelessDialog.h"
#include "options/ManagerOptions.h"

class COptionUpdate : public CManagerModelessDialog {
public:
    // options may be null (the choice then shows "notify" and is not stored).
    COptionUpdate(CManagerOptions* options, const CManagerLanguage* language, CWnd* parent);

    BOOL OnInitDialog() override;
    void ApplyLanguage() override;

    // The checked radio button: 0 never, 1 notify, 2 notify and update; -1 none.
    int m_nRadio = CManagerOptions::kCheckNotify;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnAutoUpdateOption();
    void OnCheckUpdateNow();

    CManagerOptions* m_pOptions;
};
