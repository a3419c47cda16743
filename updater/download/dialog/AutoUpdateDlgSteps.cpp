// The steps of an update run, bound to the update framework: the version check, the
// download and unpack workers, the installation through the patch libraries or the
// elevated copy manager.
#include "dialog/AutoUpdateDlg.h"

#include "dialog/UpdateDialogRules.h"
#include "framework/files/PathConfinement.h"
#include "framework/files/UpdateFiles.h"
#include "framework/model/UpdateInfo.h"
#include "framework/protocol/UpdateProtocol.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/transfer/Internet.h"
#include "framework/unzip/UnzipProcess.h"
#include "framework/workers/CheckForUpdatesProcess.h"
#include "framework/workers/DownloadProcess.h"
#include "sysutil/DispatchingWait.h"

namespace wizet {

namespace {

// The version check fetches a chain of small files, each with its signature, every
// transfer bounded by WinInet's own time-outs; a check that takes longer than this
// has a transfer that never reports back.
constexpr DWORD kVersionCheckLimitMs = 3 * 60 * 1000;
// A worker told to stop ends after its current chunk and a short pause.
constexpr DWORD kWorkerEndLimitMs = 30000;

bool HasEnded(const CWinThread& worker) {
    return worker.m_hThread && ::WaitForSingleObject(worker.m_hThread, 0) == WAIT_OBJECT_0;
}

int ExitCodeOf(const CWinThread& worker) {
    DWORD code = 0;
    return ::GetExitCodeThread(worker.m_hThread, &code) ? static_cast<int>(code) : -1;
}

// The check's refusals that the user is shown (everything else ends the run quietly).
bool IsRefusal(int stopCode) {
    switch (stopCode) {
    case kStopBadSignature:
    case kStopCannotCheckSignature:
    case kStopSourceRefused:
    case kStopWrongKind:
    case kStopReplayed:
    case kStopChainBroken: return true;
    default: return false;
    }
}

}  // namespace

void CKelvoAutoUpdateManagerDlg::AttachUpdateParts() {
    m_pEngine = CInternet::GetInstance();
    m_pModel = CUpdateInfo::GetInstance();
    m_pSettings = CAutoUpdateSettings::GetInstance();
}

int CKelvoAutoUpdateManagerDlg::RunVersionCheck() {
    m_pSettings->SetTempFolder(m_strTempFolder);
    m_pModel->SetEdition(m_strEdition);
    m_pModel->SetLanguage(m_strLanguage);
    auto check = std::make_unique<CCheckForUpdatesProcess>(m_pEngine, m_pSettings, m_pModel);
    if (!check->CreateThread()) return -1;
    if (WaitAnsweringSentMessages(check->m_hThread, kVersionCheckLimitMs) != WAIT_OBJECT_0) {
        // A transfer that never reports: stop it and give the worker time to end. A
        // worker that still runs keeps its object (freeing it under its thread would
        // be worse than the leak); the run ends either way.
        m_pEngine->AbortAll();
        check->PostThreadMessage(WM_QUIT, 0, 0);
        if (WaitAnsweringSentMessages(check->m_hThread, kWorkerEndLimitMs) != WAIT_OBJECT_0) (void)check.release();
        return -1;
    }
    const int result = ExitCodeOf(*check);
    if (result == -1 && IsRefusal(check->GetErrorCode())) m_nErrorDetail = check->GetErrorCode();
    if (result == 1) {
        m_pModel->QueryItemSizes(m_pEngine);
        for (int i = 0; i < m_pModel->GetItemCount(); ++i) {
            const CUpdateItem* item = m_pModel->GetItem(i);
            if (item->m_nSize < 0) return 2;  // a size that cannot be found: no update
            if (item->m_nUpdateDownloadManager) m_bSelfUpdateDownloader = TRUE;
            if (item->m_nUpdateCopyManager) m_bSelfUpdateCopier = TRUE;
        }
    } else if (result == 4) {
        const CUpdateItem* package = m_pModel->GetItem(0);
        m_strInstallPackageUrl = package ? package->m_strUrl : CStringA();
        m_bNewVersionIsBeta = package && package->m_nIsBeta;
    }
    return result;
}

bool CKelvoAutoUpdateManagerDlg::StartDownloadWorker() {
    ReleaseWorker();
    m_pDownload = std::make_unique<CDownloadProcess>(m_pEngine, m_pSettings, m_pModel);
    m_pDownload->SetDialog(m_hWnd);
    if (m_pDownload->CreateThread()) return true;
    m_pDownload.reset();
    return false;
}

bool CKelvoAutoUpdateManagerDlg::StartUnpackWorker() {
    ReleaseWorker();
    m_pUnzip = std::make_unique<CUnzipProcess>(m_pSettings, m_pModel);
    m_pUnzip->SetDialog(m_hWnd);
    if (m_pUnzip->CreateThread()) return true;
    m_pUnzip.reset();
    return false;
}

bool CKelvoAutoUpdateManagerDlg::PollWorker(int& exitCode, int& errorCode) {
    CUpdateWorker* worker = m_pDownload ? static_cast<CUpdateWorker*>(m_pDownload.get()) : m_pUnzip.get();
    if (!worker) {
        exitCode = -1;
        errorCode = 0;
        return true;
    }
    if (!HasEnded(*worker)) return false;
    exitCode = ExitCodeOf(*worker);
    errorCode = exitCode == -1 ? worker->GetErrorCode() : 0;
    if (exitCode == 3) errorCode = worker->GetErrorCode();
    ReleaseWorker();
    return true;
}

void CKelvoAutoUpdateManagerDlg::StopWorker() {
    if (m_pDownload) m_pDownload->Cancel();
    if (m_pUnzip) m_pUnzip->Cancel();
}

void CKelvoAutoUpdateManagerDlg::ReleaseWorker() {
    for (CUpdateWorker* worker : {static_cast<CUpdateWorker*>(m_pDownload.get()), static_cast<CUpdateWorker*>(m_pUnzip.get())}) {
        if (!worker || !worker->m_hThread) continue;
        if (WaitAnsweringSentMessages(worker->m_hThread, kWorkerEndLimitMs) != WAIT_OBJECT_0) {
            // Still running: its object must outlive it.
            if (worker == m_pDownload.get()) (void)m_pDownload.release();
            else (void)m_pUnzip.release();
        }
    }
    m_pDownload.reset();
    m_pUnzip.reset();
}

CStringA CKelvoAutoUpdateManagerDlg::NewVersion() {
    const int count = m_pModel ? m_pModel->GetItemCount() : 0;
    return count ? m_pModel->GetItem(count - 1)->m_strVersion : CStringA();
}

bool CKelvoAutoUpdateManagerDlg::PatchTrustFor(PatchTrust& trust) { return m_pSettings->GetPublisherKey(trust.key); }

void CKelvoAutoUpdateManagerDlg::Install() {
    if (m_bCancel) {
        EnterFinishState();
        return;
    }
    updprotocol::InstallFlags flags;
    flags.updateDownloadManager = m_bSelfUpdateDownloader != FALSE;
    flags.updateCopyManager = m_bSelfUpdateCopier != FALSE;
    flags.quorra = m_nQuorra != 0;
    flags.elevatedCopier = m_bElevatedCopier != FALSE;
    PrepareInstallation(flags);
    if (m_bElevatedCopier) {
        RunCopyManager();
        return;
    }
    SetState(kStateInstalling);
    InstallPatchLibraries();
}

void CKelvoAutoUpdateManagerDlg::InstallPatchLibraries() {
    PatchTrust trust;
    if (!PatchTrustFor(trust)) {
        PostMessage(WM_AU_ERROR_CODE, kStopCannotCheckSignature, 0);
        return;
    }
    m_patch.SetTrust(trust);
    // Nothing of a list that goes back (an older release) is loaded, not even measured.
    if (m_pModel->GetItemCount() > 0 && !m_pModel->ItemsGoForwardFrom(InstalledVersion())) {
        PostMessage(WM_AU_ERROR_CODE, kPatchErrorNotNewer, 0);
        return;
    }
    if (!m_pModel->BindPatchDlls(trust)) {
        PostMessage(WM_AU_ERROR_CODE, 8, 0);
        return;
    }
    m_nItemIndex = 0;
    InstallCurrentItem();
}

void CKelvoAutoUpdateManagerDlg::PrepareInstallation(const updprotocol::InstallFlags& flags) {
    updprotocol::PrepareInstall(flags);
}

void CKelvoAutoUpdateManagerDlg::InstallCurrentItem() {
    const CUpdateItem* item = m_pModel->GetItem(m_nItemIndex);
    if (!item) {
        PostMessage(WM_AU_ERROR_CODE, 3, 0);
        return;
    }
    // Each item must still be newer than what is installed now (read again: the item
    // before it was installed meanwhile) and than the item before it.
    CStringA floor = InstalledVersion();
    // Without an installed version the floor stays invalid and the item is refused.
    if (const CUpdateItem* before = m_pModel->GetItem(m_nItemIndex - 1))
        if (CUpdateInfo::IsValidVersion(floor) && CUpdateInfo::CompareVersion(before->m_strVersion, floor) == 1)
            floor = before->m_strVersion;
    InstallPatchItem(m_patch, *item, floor, m_hWnd);
}

void CKelvoAutoUpdateManagerDlg::OnItemInstalled() {
    if (const CUpdateItem* done = m_pModel->GetItem(m_nItemIndex)) DeleteFileQuietly(done->m_strPatchLibraryPath);
    ++m_nItemIndex;
    if (m_pModel->GetItem(m_nItemIndex)) {
        InstallCurrentItem();
        return;
    }
    const bool allDone = m_nItemIndex >= m_pModel->GetItemCount();
    m_nItemIndex = 0;
    if (!allDone) {
        PostMessage(WM_AU_ERROR_CODE, 9, 0);
        return;
    }
    InstallDone();
}

bool CKelvoAutoUpdateManagerDlg::PatchSizes(long long& sizesBefore, long long& total) {
    sizesBefore = 0;
    for (int i = 0; i < m_nItemIndex; ++i) sizesBefore += m_pModel->GetItemPatchSize(i);
    total = m_pModel->GetTotalPatchSize();
    return total > 0;
}

bool CKelvoAutoUpdateManagerDlg::HandOffToCopyManager(CStringA& folder, HANDLE& copyManager) {
    folder = InstallFolder();
    // The list goes into the temporary folder under the installation's name for it,
    // which must be a plain file name.
    CStringA listPath;
    const CStringA listName = updprotocol::LocalUpdateListPath("").Mid(1);
    return !folder.IsEmpty() && JoinInsideFolder(m_strTempFolder, listName, listPath) &&
           m_pModel->SaveLocalUpdateInfo(listPath, TRUE) &&
           updprotocol::StartCopyManager(m_hWnd, folder, m_nAutoMode, m_strTempFolder, copyManager);
}

void CKelvoAutoUpdateManagerDlg::RunCopyManager() {
    CStringA folder;
    HANDLE copyManager = nullptr;
    if (!HandOffToCopyManager(folder, copyManager)) {
        if (copyManager) ::CloseHandle(copyManager);
        PostMessage(WM_AU_ERROR_CODE, 26, 0);
        return;
    }
    // From here the update folder is the copy manager's until it ends: neither Cancel
    // nor a close (the installer sends one) may take it away under it.
    m_bCopierStarted = TRUE;
    FadeOutAndClose(TRUE);
    updprotocol::WaitForCopyManager(HKEY_CURRENT_USER, updprotocol::kFlagsKey, copyManager);
    if (copyManager) ::CloseHandle(copyManager);
    // The copy manager removed what it used; the rest of the user's own folder goes now.
    m_bCopierStarted = FALSE;
    CleanTempFolder();
    ShellOpen(folder + "\\" + updprotocol::kManagerProgram, folder);
    FadeOutAndClose(FALSE);
}

}  // namespace wizet
