/*
 * Ties the dialog's buttons to one service and two logon programs. Refresh reads their state into
 * m_state and enables the buttons from it; OnTryIt and OnRestore work from that stored state,
 * switch the service and pass the rest to the tool as switches. System changes go through
 * m_pActions, so a substitute can take them over.
 */
#include "troubleshoot/TroubleshootDlg.h"

#include "ManagerResources.h"

bool CTroubleshootActions::RunTool(const CString& programFolder, const CString& parameters) {
    // An empty folder would turn the path into one at the root of the current drive.
    if (programFolder.IsEmpty()) return false;
    return RunElevated(programFolder + L"\\" + kDisplayHelperTool, parameters, programFolder) != FALSE;
}

bool CTroubleshootActions::AskReboot(HWND owner, const CString& question) {
    return MessageBoxW(owner, question, L"Tapdeck", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// A passed actions object is not owned and must outlive the dialog. m_ownActions is declared
// before m_pActions and so is already set when get() is called.
CTroubleshootDlg::CTroubleshootDlg(const CManagerLanguage* language, CWnd* parent, const CString& userFolder,
                                   const CString& programFolder, CTroubleshootActions* actions, LPCWSTR runKey)
    : CManagerModelessDialog(IDD_TROUBLESHOOT, language, parent),
      m_strUserFolder(userFolder),
      m_strProgramFolder(programFolder),
      m_strRunKey(runKey),
      m_ownActions(actions ? nullptr : new CTroubleshootActions),
      m_pActions(actions ? actions : m_ownActions.get()) {}

BOOL CTroubleshootDlg::OnInitDialog() {
    m_pStartup.reset(new CStartupManager(m_strUserFolder, m_strRunKey));
    Refresh();
    return TRUE;
}

void CTroubleshootDlg::Refresh() {
    SetWindowText(Text(18));
    SetItemText(IDC_TROUBLE_TEXT, Text(19));
    SetItemText(IDC_TROUBLE_OK, Text(16));
    SetItemText(IDC_TROUBLE_TRY_IT, Text(20) + L" (" + Text(21) + L")");
    SetItemText(IDC_TROUBLE_RESTORE, Text(22));

    const ServiceState nvidia = m_pActions->ReadNvidiaService();
    m_state.nvsvcPresent = nvidia.present;
    m_state.nvsvcEnabled = nvidia.present && nvidia.enabled;
    // Null until OnInitDialog has run; an earlier Refresh leaves the logon programs' state as it
    // was.
    if (m_pStartup) {
        m_pStartup->Load();
        int enabled = 0;
        m_state.atiFound = m_pStartup->Find(L"ati2evxx.exe", &enabled) >= 0;
        m_state.atiEnabled = m_state.atiFound && enabled;
        // Reset because Find does not write the flag when it finds nothing.
        enabled = 0;
        m_state.igfxFound = m_pStartup->Find(L"igfxpers.exe", &enabled) >= 0;
        m_state.igfxEnabled = m_state.igfxFound && enabled;
    }
    const TroubleshootButtons buttons = ComputeButtons(m_state);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TROUBLE_TRY_IT), buttons.tryIt);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TROUBLE_RESTORE), buttons.restore);
}

void CTroubleshootDlg::OnTryIt() {
    // An empty string means no logon program needs switching; RunToolAndOfferReboot then returns
    // without running the tool.
    const CString parameters = TryItParameters(m_state);
    if (m_state.nvsvcPresent && m_state.nvsvcEnabled) m_pActions->DisableNvidiaService();
    RunToolAndOfferReboot(parameters);
}

void CTroubleshootDlg::OnRestore() {
    const CString parameters = RestoreParameters(m_state);
    if (m_state.nvsvcPresent && !m_state.nvsvcEnabled) m_pActions->EnableNvidiaService();
    RunToolAndOfferReboot(parameters);
}

void CTroubleshootDlg::RunToolAndOfferReboot(const CString& parameters) {
    // Only the logon programs need the tool and a restart; the service changed at once.
    if (parameters.IsEmpty()) return;
    // Nothing changed when the tool could not run: no restart to offer.
    if (!m_pActions->RunTool(m_strProgramFolder, parameters)) return;
    // Asked only after the tool has run; any answer but yes leaves Windows running.
    if (m_pActions->AskReboot(m_hWnd, Text(23))) m_pActions->Reboot();
}

BOOL CTroubleshootDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDC_TROUBLE_TRY_IT: OnTryIt(); return TRUE;
    case IDC_TROUBLE_RESTORE: OnRestore(); return TRUE;
    case IDC_TROUBLE_OK: OnOK(); return TRUE;
    default: return CManagerModelessDialog::OnCommand(wParam, lParam);
    }
}
