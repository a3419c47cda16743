#include "dialog/CopyManagerDlg.h"

#include "cmdline/CmdLineParser.h"
#include "framework/files/PathConfinement.h"
#include "framework/files/UpdateFiles.h"
#include "framework/model/UpdateInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "dialog/UpdateDialogRules.h"
#include "registry/RegistryHelpers.h"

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

bool CCopyManagerDlg::IsAcceptedSource(const CStringA& folder) {
    char full[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameA(folder, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    CStringA given(full), own(UserUpdateFolder());
    given.TrimRight('\\');
    own.TrimRight('\\');
    const DWORD kind = ::GetFileAttributesA(given);
    return !own.IsEmpty() && given.CompareNoCase(own) == 0 && kind != INVALID_FILE_ATTRIBUTES &&
           (kind & FILE_ATTRIBUTE_DIRECTORY) && !(kind & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool CCopyManagerDlg::ReadLocalUpdateList(const CString& path) {
    if (!m_pModel->ReadLocalUpdateInfo(CStringA(path))) return false;
    for (int i = 0; i < m_pModel->GetItemCount(); ++i) {
        const CStringA& library = m_pModel->GetItem(i)->m_strPatchLibraryPath;
        if (!library.IsEmpty()) m_usedFiles.push_back(library);
    }
    return true;
}

bool CCopyManagerDlg::PatchTrustFor(PatchTrust& trust) {
    // Checked and loaded from a folder of the installation, which only administrators
    // may change: the user whose folder the libraries came from cannot swap them.
    const CStringA folder = InstallFolder();
    if (folder.IsEmpty() || !m_pSettings->GetPublisherKey(trust.key)) return false;
    trust.stagingFolder = folder + "\\UpdateStaging";
    return true;
}

void CCopyManagerDlg::CleanTempFolder() {
    if (m_strTempFolder.IsEmpty()) return;
    for (const CStringA& file : m_usedFiles) DeleteFileQuietly(file);
    m_usedFiles.clear();
    DeleteFileQuietly(CStringA(m_strListFile));
    const CStringA installFolder = InstallFolder();
    if (!installFolder.IsEmpty()) ::RemoveDirectoryA(installFolder + "\\UpdateStaging");
    // The folder goes only when nothing else is left in it.
    ::RemoveDirectoryA(m_strTempFolder);
}

void CCopyManagerDlg::StartRun() {
    m_start.SetEnabledLook(FALSE);
    m_cancel.SetEnabledLook(FALSE);
    m_finish.SetEnabledLook(FALSE);

    CCmdLineParserA parser(m_strCommandLine);
    if (const char* automode = parser.GetVal("automode")) m_nAutoMode = atoi(automode);
    const char* source = parser.GetVal("source");
    CStringA listPath;
    const bool usable = source && *source && IsAcceptedSource(source) &&
                        JoinInsideFolder(source, CStringA(UpdateListName()), listPath) &&
                        GetPathKind(listPath) == kPathFile;
    if (usable) m_strListFile = CString(listPath);
    if (!usable) {
        FailWithoutList();
        return;
    }
    m_strTempFolder = source;
    m_pSettings->SetTempFolder(m_strTempFolder);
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

void CCopyManagerDlg::Install() { InstallPatchLibraries(); }

void CCopyManagerDlg::OnFinish() {
    SetState(kStateFinishing);
    CleanTempFolder();
    if (m_bReboot) {
        RestartWindows();  // the download manager's wait stays: Windows restarts
        return;
    }
    // The further updater only after an installation that went through.
    if (!m_bError && (ReadUserFlag(L"UP_AU_DNLD") || ReadUserFlag(L"UP_AU_COPY"))) {
        const CStringA folder = InstallFolder();
        ShellOpen(folder + "\\QvAuMng.exe", folder);
    }
    WriteUserFlag(L"AUWAITCOPYER", 0);
    FadeOutAndClose(FALSE);
}

}  // namespace wizet
