#include "framework/workers/CheckForUpdatesProcess.h"

#include "framework/files/UpdateFiles.h"
#include "framework/log/TraceDispatcher.h"
#include "framework/model/UpdateInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/signature/UpdateSignature.h"
#include "framework/transfer/Internet.h"
#include "framework/transfer/TransferMessages.h"
#include "profile/WholeFile.h"

namespace {
constexpr int kVersionInfoTag = 0;
constexpr int kSignatureTag = 2;

bool IsTransferError(WPARAM code) { return code == 7 || (code >= 21 && code <= 25); }
}  // namespace

CCheckForUpdatesProcess::CCheckForUpdatesProcess(CInternet* engine, CAutoUpdateSettings* settings, CUpdateInfo* model)
    : CTransferWorker(engine, settings, model) {}

BOOL CCheckForUpdatesProcess::IsConnected() { return IsInternetConnected(); }

BOOL CCheckForUpdatesProcess::InitInstance() {
    AU_TRACE("CCheckForUpdatesProcess::InitInstance\n");
    AttachAndStart();
    return TRUE;
}

BOOL CCheckForUpdatesProcess::OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_AU_TASK:
        if (wParam == kTaskStart) StartCheckVersion();
        else OnTaskComplete(wParam, lParam);
        return TRUE;
    case WM_AU_COMPLETE:
        OnDownloadComplete(lParam);
        return TRUE;
    case WM_AU_ERROR:
        OnStop(wParam);
        return TRUE;
    default:
        return FALSE;
    }
}

bool CCheckForUpdatesProcess::DownloadVersionInfo(const CStringA& source, bool chained) {
    m_source = source;
    m_chained = chained;
    m_fetchingSignature = false;
    CStringA destination;
    destination.Format("%s\\%s", m_settings->GetTempFolder().GetString(),
                       m_settings->GetVersionInfoFileName().GetString());
    AU_TRACE(".... Try To Download Ver Info (SRC: %s DST %s)\n", source.GetString(), destination.GetString());
    m_downloaded = destination;
    return m_engine->DownloadFile(source, destination, false, kVersionInfoTag);
}

void CCheckForUpdatesProcess::StartCheckVersion() {
    AU_TRACE("CCheckForUpdatesProcess::StartCheckVersion()\n");
    if (!IsConnected()) {
        AU_TRACE("Connected2() return FALSE!!!!\n");
        PostSelf(WM_AU_ERROR, kStopNoConnection, 0);
        return;
    }
    if (!DownloadVersionInfo(m_settings->GetVersionInfoUrl(), false)) {
        AU_TRACE(".... FAIL TO DOWNLOAD VERINFO!!!!\n");
        PostSelf(WM_AU_ERROR, kStopTransferNotStarted, 0);
    }
}

void CCheckForUpdatesProcess::OnDownloadComplete(LPARAM tag) {
    // Where the file went is what this worker asked for, not anything a message says.
    if (tag == kSignatureTag && m_fetchingSignature) return OnSignatureComplete(SignaturePathOf(m_downloaded));
    if (tag != kVersionInfoTag || m_fetchingSignature) return;
    AU_TRACE("Complete Download Ver Info File..\n");
    // Nothing of the file is read before its signature has been checked.
    m_fetchingSignature = true;
    if (!m_engine->DownloadFile(SignaturePathOf(m_source), SignaturePathOf(m_downloaded), false, kSignatureTag)) {
        DeleteFileQuietly(m_downloaded);
        PostSelf(WM_AU_ERROR, kStopBadSignature, 0);
    }
}

int CCheckForUpdatesProcess::CheckSignature(const std::vector<BYTE>& bytes, const CStringA& signature) const {
    PublisherKey key;
    if (!m_settings->GetPublisherKey(key)) return kStopCannotCheckSignature;
    switch (VerifyBytesSignature(bytes.data(), bytes.size(), signature, key)) {
    case SignatureCheck::valid: return 0;
    case SignatureCheck::unavailable: return kStopCannotCheckSignature;
    default: return kStopBadSignature;
    }
}

void CCheckForUpdatesProcess::OnSignatureComplete(const CStringA& signaturePath) {
    m_fetchingSignature = false;
    const CStringA signature = ReadDetachedSignature(signaturePath);
    DeleteFileQuietly(signaturePath);
    // Read once: the bytes whose signature is checked are the bytes that are read.
    std::vector<BYTE> bytes;
    const bool read =
        ReadWholeFile(CString(m_downloaded), CUpdateInfo::kMaxFileBytes, bytes) == WholeFileStatus::ok;
    DeleteFileQuietly(m_downloaded);
    const int refused = read ? CheckSignature(bytes, signature) : kStopBadSignature;
    if (refused) {
        AU_TRACE(".... VERINFO SIGNATURE REFUSED (%d)\n", refused);
        PostSelf(WM_AU_ERROR, static_cast<WPARAM>(refused), 0);
        return;
    }
    ReadVersionInfo(bytes);
}

int CCheckForUpdatesProcess::CheckIssueTime(const CStringA& issued) const {
    // Only the file the settings name is the newest the publisher issued; the files it
    // chains to describe earlier steps and are older by nature.
    if (m_chained) return 0;
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const CStringA latest = CUpdateInfo::LatestKeptIssueTime(now);
    // An issue time is kept only up to a day ahead of the clock. One kept beyond that
    // (by hand, or before this rule) counts as none: the next file replaces it, rather
    // than every later update being refused until the clock catches up.
    CStringA last = m_settings->ReadLastIssued();
    if (!CUpdateInfo::IsValidIssueTime(last) || strcmp(last, latest) > 0) last.Empty();
    if (!last.IsEmpty() && strcmp(issued, last) < 0) return kStopReplayed;
    // A file issued further ahead is still the publisher's and is taken; its time is not
    // kept.
    if (strcmp(issued, latest) <= 0 && strcmp(issued, last) != 0) m_settings->WriteLastIssued(issued);
    return 0;
}

void CCheckForUpdatesProcess::ReadVersionInfo(const std::vector<BYTE>& bytes) {
    AU_TRACE("Parse..\n");
    CStringA chainedFile, issued;
    const int result = m_model->ParseVersionInfo(bytes, chainedFile, &issued, m_chained);
    AU_TRACE("Parse Rtn (%d)..\n", result);
    if (result == CUpdateInfo::kNotThisKind) {
        PostSelf(WM_AU_ERROR, kStopWrongKind, 0);
        return;
    }
    if (result == CUpdateInfo::kChainBroken) {
        PostSelf(WM_AU_ERROR, kStopChainBroken, 0);
        return;
    }
    if (const int refused = CheckIssueTime(issued)) {
        PostSelf(WM_AU_ERROR, static_cast<WPARAM>(refused), 0);
        return;
    }

    switch (result) {
    case CUpdateInfo::kUpToDate:
        PostSelf(WM_AU_TASK, kTaskVersionChecked, 0);
        break;
    case CUpdateInfo::kReadChainedFile:
        if (!DownloadVersionInfo(chainedFile, true)) PostSelf(WM_AU_ERROR, kStopTransferNotStarted, 0);
        break;
    case CUpdateInfo::kInstallPackage:
        PostSelf(WM_AU_TASK, kTaskVersionChecked, 1);
        break;
    default:
        PostSelf(WM_AU_ERROR, kStopNothingNewer, 0);
        break;
    }
}

void CCheckForUpdatesProcess::OnTaskComplete(WPARAM step, LPARAM value) {
    if (step != kTaskVersionChecked) return;
    AU_TRACE("CCheckForUpdatesProcess::OnTaskComplete(TASK_CHECKVERSION)\n");
    if (value == 1) {
        m_nExitCode = kResultNewInstall;
        AU_TRACE(".....RETURN_NEWINSTALL\n");
    } else {
        m_nExitCode = kResultNewVersion;
        AU_TRACE(".....RETURN_NEWVERSION\n");
    }
    Quit();
}

void CCheckForUpdatesProcess::OnStop(WPARAM code) {
    // A signature the server does not have is a missing signature, not a network fault.
    if (m_fetchingSignature && IsTransferError(code)) code = kStopBadSignature;
    if (m_fetchingSignature || code == kStopBadSignature) DeleteFileQuietly(m_downloaded);
    StopTransfers(code, code == kStopNothingNewer ? kResultNothingNewer : kResultFailed);
}
