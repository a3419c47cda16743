/*
 * Ties three radio buttons to the CHKVER option and turns clicks into requests posted to the owner
 * window. A radio click stores the value and then posts a save request, while the check-now button
 * posts its own request and leaves the option alone. The option is read only when the window is
 * created, so a hidden dialog that is shown again keeps its buttons as they were.
 */
#include "dialogs/OptionUpdateDlg.h"

#include "ManagerResources.h"

COptionUpdate::COptionUpdate(CManagerOptions* options, const CManagerLanguage* language, CWnd* parent)
    : CManagerModelessDialog(IDD_OPTION_UPDATE, language, parent), m_pOptions(options) {}

BOOL COptionUpdate::OnInitDialog() {
    ApplyLanguage();
    if (m_pOptions) {
        CSingleLock lock(&m_pOptions->GetLock(), TRUE);
        m_nRadio = m_pOptions->CHKVER;
    } else {
        m_nRadio = CManagerOptions::kCheckNotify;
    }
    // A value out of range from the profile checks no button.
    ::CheckRadioButton(m_hWnd, IDC_UPDATE_NEVER, IDC_UPDATE_AUTOMATIC, IDC_UPDATE_NEVER + m_nRadio);
    return TRUE;
}

void COptionUpdate::ApplyLanguage() {
    SetWindowText(Text(5));
    SetItemText(IDC_UPDATE_GROUP, Text(6));
    SetItemText(IDC_UPDATE_NEVER, Text(7));
    SetItemText(IDC_UPDATE_NOTIFY, Text(8));
    SetItemText(IDC_UPDATE_AUTOMATIC, Text(9));
    SetItemText(IDC_UPDATE_OK, Text(16));
    SetItemText(IDC_UPDATE_CHECK_NOW, Text(10));
}

BOOL COptionUpdate::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int control = LOWORD(wParam);
    // The range test relies on consecutive control ids from never to automatic, as does the stored
    // value, which is the distance from the first.
    if (HIWORD(wParam) == BN_CLICKED && control >= IDC_UPDATE_NEVER && control <= IDC_UPDATE_AUTOMATIC) {
        OnAutoUpdateOption();
        return TRUE;
    }
    if (control == IDC_UPDATE_CHECK_NOW) {
        OnCheckUpdateNow();
        return TRUE;
    }
    if (control == IDC_UPDATE_OK) {
        OnOK();
        return TRUE;
    }
    return CManagerModelessDialog::OnCommand(wParam, lParam);
}

void COptionUpdate::OnAutoUpdateOption() {
    m_nRadio = -1;
    for (int control = IDC_UPDATE_NEVER; control <= IDC_UPDATE_AUTOMATIC; ++control)
        if (::IsDlgButtonChecked(m_hWnd, control) == BST_CHECKED) m_nRadio = control - IDC_UPDATE_NEVER;
    // Without options no save is requested either.
    if (m_nRadio < 0 || !m_pOptions) return;
    {
        // The inner block ends the lock before the request is posted.
        CSingleLock lock(&m_pOptions->GetLock(), TRUE);
        m_pOptions->CHKVER = m_nRadio;
    }
    ::PostMessageW(OwnerHwnd(), kOptionsRequestMessage, kOptionsRequestSave, 0);
}

void COptionUpdate::OnCheckUpdateNow() { ::PostMessageW(OwnerHwnd(), kOptionsRequestMessage, kOptionsRequestCheckNow, 0); }
