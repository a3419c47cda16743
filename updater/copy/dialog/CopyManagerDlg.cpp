#include "dialog/CopyManagerDlg.h"

#include "cmdline/CmdLineParser.h"
#include "dialog/UpdateDialogRules.h"
#include "registry/RegistryHelpers.h"
#include "sysutil/Folders.h"

namespace wizet {

namespace {

constexpr int kBannerWaitRounds = 1002;

void PumpWaitingMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace

CCopyManagerDlg::CCopyManagerDlg(UINT templateId, CWnd* parent) : CKelvoAutoUpdateManagerDlg(templateId, parent) {
    m_nProbeMessage = ::RegisterWindowMessageA("Tapdeck_QVUPDATERCPY_ARE_YOU_ME");
}

CString CCopyManagerDlg::UpdateListName() { return ReadRegString(L"AU_PatchInfofile", kTapdeckRegKey); }

DWORD CCopyManagerDlg::ReadUserFlag(LPCWSTR name) { return ReadRegDword(HKEY_CURRENT_USER, kTapdeckRegKey, name, 0); }

void CCopyManagerDlg::WriteUserFlag(LPCWSTR name, DWORD value) { WriteRegDword(kTapdeckRegKey, name, value); }

void CCopyManagerDlg::FailWithoutList() {
    m_nResult = -1;
    PostMessage(m_nUpdateMessage, kUpdateGoOn, 2);
    PostMessage(WM_AU_ERROR_CODE, kErrorNoUpdateList, 0);
}

void CCopyManagerDlg::StartRun() {
    m_start.SetEnabledLook(FALSE);
    m_cancel.SetEnabledLook(FALSE);
    m_finish.SetEnabledLook(FALSE);

    CCmdLineParserA parser(m_strCommandLine);
    if (const char* automode = parser.GetVal("automode")) m_nAutoMode = atoi(automode);
    const char* source = parser.GetVal("source");
    if (source && *source) m_strListFile = CString(source) + L"\\" + UpdateListName();
    if (!source || !*source || GetPathKind(m_strListFile) != kPathFile) {
        FailWithoutList();
        return;
    }
    m_strTempFolder = source;  // deleted when the run ends
    m_pBanner->StartDownload("");
    for (int round = 0; round < kBannerWaitRounds && m_pBanner->IsDownloading(); ++round) {
        PumpWaitingMessages();
        ::Sleep(10);
    }
    if (!ReadLocalUpdateList(m_strListFile)) {
        FailWithoutList();
        return;
    }
    m_nResult = 0;  // the list is read: the installation may start
    PostMessage(m_nUpdateMessage, kUpdateGoOn, 2);
}

void CCopyManagerDlg::OnUpdateMessage(WPARAM code, LPARAM value) {
    if (code == kUpdateOffer || (code == kUpdateGoOn && value == 0)) {
        CKelvoAutoUpdateManagerDlg::OnUpdateMessage(code, value);
        return;
    }
    if (code != kUpdateGoOn) return;
    if (value == 2) {
        if (!AddTrayIcon()) WaitForTrayIcon();
        if (m_nAutoMode && m_nResult != -1) ShowBalloon(kTextBalloonTitle, kTextBalloonAutomatic);
    } else if (value != 1) {
        return;
    }
    m_bAllowShow = TRUE;
    if (!UpdateLayered(TRUE, FALSE)) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_nResult != -1) SetTimer(kTimerStartDownload, 500);
    ShowWindow(SW_SHOW);
}

void CCopyManagerDlg::OnTimer(UINT_PTR id) {
    if (id != kTimerStartDownload) {
        CKelvoAutoUpdateManagerDlg::OnTimer(id);
        return;
    }
    // Here the timer starts the installation, not a download.
    KillTimer(id);
    UpdateLayered(FALSE, FALSE);
    if (m_nResult == -1) {
        ShowError();
    } else if (m_nResult == 3) {
        EnterFinishState();
    } else {
        SetState(kStateUnpacked);
        StartInstall();
    }
}

void CCopyManagerDlg::StartInstall() {
    if (m_bCancel) {
        EnterFinishState();
        return;
    }
    SetState(kStateInstalling);
    Install();
}

void CCopyManagerDlg::OnFinish() {
    SetState(kStateFinishing);
    CleanTempFolder();
    if (m_bReboot) {
        RestartWindows();  // the download manager's wait stays: Windows restarts
        return;
    }
    if (ReadUserFlag(L"UP_AU_DNLD") || ReadUserFlag(L"UP_AU_COPY")) {
        const CStringA folder = InstallFolder();
        ShellOpen(folder + "\\QvAuMng.exe", folder);
    }
    WriteUserFlag(L"AUWAITCOPYER", 0);
    FadeOutAndClose(FALSE);
}

}  // namespace wizet
