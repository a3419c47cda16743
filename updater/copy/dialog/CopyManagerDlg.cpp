#include "dialog/CopyManagerDlg.h"

#include "cmdline/CmdLineParser.h"
#include "dialog/ProgramReplacement.h"
#include "framework/files/PathConfinement.h"
#include "framework/files/UpdateFiles.h"
#include "framework/model/UpdateInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/workers/WorkerMessages.h"
#include "dialog/UpdateDialogRules.h"
#include "registry/RegistryHelpers.h"

namespace wizet {

namespace {

// A banner source that has nothing: the copy manager's strip never fetches.
class CNoBannerSource : public IBannerSource {
public:
    bool Download(const CStringA&, bool, const volatile LONG*, std::vector<BYTE>&) override { return false; }
};

}  // namespace

CCopyManagerDlg::CCopyManagerDlg(UINT templateId, CWnd* parent) : CKelvoAutoUpdateManagerDlg(templateId, parent) {
    m_nProbeMessage = ::RegisterWindowMessageA("Tapdeck_QVUPDATERCPY_ARE_YOU_ME");
}

CString CCopyManagerDlg::UpdateListName() { return ReadRegString(L"AU_PatchInfofile", kTapdeckRegKey); }

DWORD CCopyManagerDlg::ReadUserFlag(LPCWSTR name) { return ReadRegDword(HKEY_CURRENT_USER, kTapdeckRegKey, name, 0); }

void CCopyManagerDlg::WriteUserFlag(LPCWSTR name, DWORD value) { WriteRegDword(kTapdeckRegKey, name, value); }

std::unique_ptr<CQVWizetBanner> CCopyManagerDlg::MakeBanner() {
    // Without a cache folder the strip neither makes a folder nor starts a fetch.
    return std::make_unique<CQVWizetBanner>(101, CString(), std::make_shared<CNoBannerSource>());
}

void CCopyManagerDlg::FailWithoutList() {
    m_nResult = -1;
    PostOffer(kUpdateGoOn, 2);
    PostMessage(WM_AU_ERROR_CODE, kErrorNoUpdateList, 0);
}

bool CCopyManagerDlg::ReadLocalUpdateList() {
    std::vector<BYTE> bytes;
    return m_source.ReadFile(m_listName, bytes, CUpdateInfo::kMaxFileBytes) &&
           m_pModel->ReadLocalUpdateInfo(bytes, CStringA(m_strListFile));
}

bool CCopyManagerDlg::PatchTrustFor(PatchTrust& trust) {
    return !InstallFolder().IsEmpty() && m_pSettings->GetPublisherKey(trust.key);
}

CStringA CCopyManagerDlg::SourceLinkBase() { return UserApplicationDataFolder(); }

CStringA CCopyManagerDlg::StagingFolder() {
    const CStringA installFolder = InstallFolder();
    return installFolder.IsEmpty() ? CStringA() : installFolder + "\\UpdateStaging";
}

bool CCopyManagerDlg::StageLibraries() {
    // A folder of the installation, which only administrators may change: the user
    // whose folder the libraries came from cannot swap them once they are copied.
    m_stagingFolder = StagingFolder();
    PatchTrust trust;
    if (m_stagingFolder.IsEmpty() || !PatchTrustFor(trust) || !PrepareProtectedFolder(m_stagingFolder)) {
        PostMessage(WM_AU_ERROR_CODE, kStopCannotCheckSignature, 0);
        return false;
    }
    for (int i = 0; i < m_pModel->GetItemCount(); ++i) {
        CUpdateItem* item = m_pModel->GetItem(i);
        if (item->m_strPatchLibraryPath.IsEmpty()) continue;  // binding it fails: error 99
        const CStringA name = item->m_strPatchLibraryPath.Mid(item->m_strPatchLibraryPath.ReverseFind('\\') + 1);
        CStringA staged;
        if (!JoinInsideFolder(m_stagingFolder, name, staged) || !m_source.OpenFile(name)) {
            PostMessage(WM_AU_ERROR_CODE, kPatchErrorBindBase - 1, 0);
            return false;
        }
        // Checked where it lies, held against changes: nothing the publisher did not
        // sign is copied, and the copy is no larger than what the signature covers.
        ULONGLONG signedBytes = 0;
        const SignatureCheck check = VerifyPatchLibrary(m_source.HeldFile(name), PatchReleaseOf(*item), trust.key,
                                                        &signedBytes);
        if (check != SignatureCheck::valid) {
            PostMessage(WM_AU_ERROR_CODE,
                        check == SignatureCheck::unavailable ? kStopCannotCheckSignature : kPatchErrorNotAuthentic, 0);
            return false;
        }
        if (!m_source.CopyFileTo(name, staged, signedBytes)) {
            PostMessage(WM_AU_ERROR_CODE, kPatchErrorBindBase - 1, 0);
            return false;
        }
        item->m_strPatchLibraryPath = staged;
    }
    return true;
}

void CCopyManagerDlg::CleanTempFolder() {
    if (m_strTempFolder.IsEmpty()) return;
    for (int i = 0; i < m_pModel->GetItemCount(); ++i) {
        const CStringA& library = m_pModel->GetItem(i)->m_strPatchLibraryPath;
        if (!m_stagingFolder.IsEmpty() && IsInsideFolder(m_stagingFolder, library)) DeleteFileQuietly(library);
    }
    if (!m_stagingFolder.IsEmpty()) ::RemoveDirectoryA(m_stagingFolder);
    // Only what it opened in the user's folder, and the folder when nothing else is
    // left in it, through its own handles.
    m_source.RemoveOpenedFiles();
    m_source.RemoveIfEmpty();
}

void CCopyManagerDlg::StartRun() {
    m_start.SetEnabledLook(FALSE);
    m_cancel.SetEnabledLook(FALSE);
    m_finish.SetEnabledLook(FALSE);

    CCmdLineParserA parser(m_strCommandLine);
    if (const char* automode = parser.GetVal("automode")) m_nAutoMode = atoi(automode);
    const char* source = parser.GetVal("source");
    m_listName = CStringA(UpdateListName());
    CStringA listPath;
    // The list is held from now on: the file that is read is the one found here.
    const bool usable = source && *source && m_source.Open(source, ExpectedSourceFolder(), SourceLinkBase()) &&
                        JoinInsideFolder(m_source.Path(), m_listName, listPath) && m_source.OpenFile(m_listName);
    if (!usable) {
        m_source.Close();
        FailWithoutList();
        return;
    }
    m_strListFile = CString(listPath);
    m_strTempFolder = m_source.Path();
    m_pSettings->SetTempFolder(m_strTempFolder);
    // No banner is fetched here (see MakeBanner): the list is read at once.
    if (!ReadLocalUpdateList()) {
        FailWithoutList();
        return;
    }
    m_nResult = 0;  // the list is read: the installation may start
    PostOffer(kUpdateGoOn, 2);
}

void CCopyManagerDlg::OnUpdateMessage(WPARAM code, LPARAM value) {
    if (code == kUpdateOffer || (code == kUpdateGoOn && value == 0)) {
        CKelvoAutoUpdateManagerDlg::OnUpdateMessage(code, value);
        return;
    }
    if (code != kUpdateGoOn || !TakeOfferAnswer(code, value)) return;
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

void CCopyManagerDlg::Install() {
    if (StageLibraries()) InstallPatchLibraries();
}

void CCopyManagerDlg::ReplaceOwnProgram() {
    const CStringA folder = InstallFolder();
    if (!folder.IsEmpty())
        ReplaceRunningProgram(folder + "\\QvAUCpyMng.exe", folder + "\\_QvAUCpyMng.exe", folder + "\\QvAUCpyMng.old");
}

void CCopyManagerDlg::OnFinish() {
    SetState(kStateFinishing);
    CleanTempFolder();
    ReplaceOwnProgram();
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
