/*
 * Drives the unpacking as a chain of messages on the worker's own thread. InitInstance starts the
 * unpacking thread and posts the start task; StartUnzip checks all archives, then UnzipItem hands
 * over the first. The unpacking thread answers with WM_AU_ARCHIVE_DONE, on which OnArchiveDone
 * names the library and starts the next item or posts the final task. Failures go through
 * WM_AU_ERROR to OnStop, which picks the exit code. m_nIndex and m_pItem name the item in work,
 * and the held archive handles follow the same index.
 */
#include "framework/unzip/UnzipProcess.h"

#include "framework/files/UpdateFiles.h"
#include "framework/model/UpdateInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/signature/UpdateSignature.h"
#include "framework/transfer/TransferMessages.h"
#include "framework/unzip/Unzipper.h"

CUnzipProcess::CUnzipProcess(CAutoUpdateSettings* settings, CUpdateInfo* model)
    : m_settings(settings), m_model(model), m_unzipper(std::make_unique<CUnzipper>()) {}

CUnzipProcess::~CUnzipProcess() = default;

namespace {

// The extension is passed with its dot. A dot counts just after the last backslash: "C:\t\one.zip"
// with ".dll" gives "C:\t\one.dll", while "C:\a.b\one" keeps its folder and becomes
// "C:\a.b\one.dll".
CStringA WithExtension(const CStringA& path, const char* extension) {
    const int dot = path.ReverseFind('.');
    const CStringA stem = dot > path.ReverseFind('\\') ? path.Left(dot) : path;
    return stem + extension;
}

}  // namespace

BOOL CUnzipProcess::InitInstance() {
    m_nIndex = 0;
    m_pItem = nullptr;
    if (!m_settings) m_settings = CAutoUpdateSettings::GetInstance();
    if (!m_model) m_model = CUpdateInfo::GetInstance();
    // Failure is the starting value, so a thread that ends without reaching Finish does not report
    // success.
    m_nExitCode = kResultFailed;
    m_nErrorCode = 0;
    if (!m_unzipper->CreateThread()) return FALSE;
    m_unzipper->SetOwner(this);
    PostSelf(WM_AU_TASK, kTaskStart, 0);
    return TRUE;
}

int CUnzipProcess::ExitInstance() {
    // The unpacking thread ends before this worker does: it still holds a pointer to it.
    m_unzipper->EndThread();
    // The unpacking thread uses the archive without a lock, so it may be closed here just because
    // that thread has ended.
    m_unzipper->Close();
    ReleaseArchives();
    return CUpdateWorker::ExitInstance();
}

// The flag and the stop events do different work: the events cut the writing short, the flag lets
// OnArchiveDone report a cancel instead of a broken archive. The flag also outlasts
// CUnzipper::Start, which resets the events.
void CUnzipProcess::Cancel() {
    InterlockedExchange(&m_bCancel, TRUE);
    m_unzipper->StopAll();
}

BOOL CUnzipProcess::OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_AU_TASK:
        if (wParam == kTaskStart) StartUnzip();
        else if (wParam == kTaskUnpackDone) Finish(kResultDone);
        return TRUE;
    case WM_AU_ERROR:
        OnStop(wParam);
        return TRUE;
    case WM_AU_ARCHIVE_DONE:
        OnArchiveDone(wParam != 0);
        return TRUE;
    case WM_AU_UNZIP_PROGRESS:
        OnProgress(static_cast<LONGLONG>(wParam), static_cast<LONGLONG>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

int CUnzipProcess::CheckArchives() {
    ReleaseArchives();
    for (int i = 0; i < m_model->GetItemCount(); ++i) {
        const CUpdateItem* item = m_model->GetItem(i);
        // Readers may share it (the unpacking opens it again); no one may write, rename
        // or delete it while it is held.
        const HANDLE archive = CreateFileA(item->m_strArchivePath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        // Stored before any return, so ReleaseArchives finds it on every path; slot i belongs to
        // item i.
        m_heldArchives.push_back(archive);
        if (archive == INVALID_HANDLE_VALUE) return kStopArchiveNotAuthentic;
        switch (VerifyFileDigest(archive, item->m_strSha256, item->m_nArchiveSize)) {
        case SignatureCheck::valid: break;
        case SignatureCheck::unavailable: return kStopCannotCheckSignature;
        default: return kStopArchiveNotAuthentic;
        }
    }
    return 0;
}

// The slot is marked invalid, not erased, so later items keep their index and a second release
// does nothing.
void CUnzipProcess::ReleaseArchive(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_heldArchives.size()) return;
    HANDLE& archive = m_heldArchives[static_cast<size_t>(index)];
    if (archive != INVALID_HANDLE_VALUE) CloseHandle(archive);
    archive = INVALID_HANDLE_VALUE;
}

void CUnzipProcess::ReleaseArchives() {
    for (size_t i = 0; i < m_heldArchives.size(); ++i) ReleaseArchive(static_cast<int>(i));
    m_heldArchives.clear();
}

// The order matters: digests are checked before the zip reader parses any bytes, and the scan
// comes before the disk check because it works out the total size and the library names.
void CUnzipProcess::StartUnzip() {
    if (m_model->GetItemCount() == 0) return PostSelf(WM_AU_ERROR, kStopNoItems, 0);
    if (const int refused = CheckArchives()) return PostSelf(WM_AU_ERROR, static_cast<WPARAM>(refused), 0);
    if (!m_model->ScanArchives(m_entryExtension)) return PostSelf(WM_AU_ERROR, kStopArchiveUnusable, 0);
    const int total = m_model->GetTotalUnpackedSize();
    if (!HasFreeSpace(m_settings->GetTempFolder(), total > 0 ? static_cast<ULONGLONG>(total) : 0))
        return PostSelf(WM_AU_ERROR, kStopNoDiskSpace, 0);
    m_nIndex = 0;
    m_pItem = m_model->GetItem(0);
    if (!m_pItem) return PostSelf(WM_AU_ERROR, kStopNoItems, 0);
    UnzipItem();
}

void CUnzipProcess::UnzipItem() {
    const CStringA& archive = m_pItem->m_strArchivePath;
    const int slash = archive.ReverseFind('\\');
    m_destination = slash >= 0 ? archive.Left(slash) : CStringA();
    // Whatever an earlier run left under the library's names goes first.
    DeleteFileQuietly(m_destination + "\\" + m_pItem->m_strPatchLibraryName);
    DeleteFileQuietly(WithExtension(archive, m_unpackedExtension));
    // A successful Start returns while the unpacking still runs; the outcome arrives later as
    // WM_AU_ARCHIVE_DONE.
    if (!m_unzipper->Start(archive, m_destination)) PostSelf(WM_AU_ERROR, kStopArchiveNotOpened, 0);
}

void CUnzipProcess::OnArchiveDone(bool allWritten) {
    // Tested before allWritten, since a cancelled entry also arrives as not written.
    if (m_bCancel) return PostSelf(WM_AU_ERROR, kStopCancelled, 0);
    if (!m_pItem) return;
    if (!allWritten) {
        DeleteFileQuietly(m_destination + "\\" + m_pItem->m_strPatchLibraryName);
        return PostSelf(WM_AU_ERROR, kStopArchiveNotOpened, 0);
    }
    m_pItem->m_nState = kItemUnpacked;
    // The held handle does not share deletion, so the archive could not be deleted while it is
    // open.
    ReleaseArchive(m_nIndex);
    DeleteFileQuietly(m_pItem->m_strArchivePath);

    CStringA source;
    source.Format("%s\\%s", m_destination.GetString(), m_pItem->m_strPatchLibraryName.GetString());
    // For "C:\t\one.zip" holding "patch.dll", source is "C:\t\patch.dll" and target
    // "C:\t\one.dll".
    const CStringA target = WithExtension(m_pItem->m_strArchivePath, m_unpackedExtension);
    // The unpacked library already has its final name when the archive named it so.
    if (source.CompareNoCase(target) != 0) {
        DeleteFileQuietly(target);
        if (!MovePath(source, target, TRUE)) return PostSelf(WM_AU_ERROR, kStopRenameFailed, 0);
    } else if (GetPathKind(target) != kPathFile) {
        // Nothing had to be moved, but the file must exist before its path is handed on.
        return PostSelf(WM_AU_ERROR, kStopRenameFailed, 0);
    }
    m_pItem->m_strPatchLibraryPath = target;

    m_pItem = m_model->GetItem(++m_nIndex);
    if (m_pItem) return UnzipItem();
    // A null item means either the end or a gap: with 3 items, null at index 3 is success, null at
    // index 2 stops with an error.
    const bool allDone = m_nIndex >= m_model->GetItemCount();
    m_nIndex = 0;
    if (allDone) PostSelf(WM_AU_TASK, kTaskUnpackDone, 0);
    else PostSelf(WM_AU_ERROR, kStopNoItems, 0);
}

void CUnzipProcess::OnStop(WPARAM code) {
    m_nErrorCode = static_cast<int>(code);
    Finish(code == kStopCancelled ? kResultCancelled : kResultFailed);
}

void CUnzipProcess::Finish(int exitCode) {
    m_nExitCode = exitCode;
    Sleep(500);
    Quit();
}

// Gives the current item's percentage and the overall one, counting finished items in full. With
// items of 100 and 300 bytes and 150 bytes of the second written, the first value is 50 and
// OverallPercent gets 250 of 400. An empty entry (size 0) is skipped, which also avoids dividing
// by zero.
void CUnzipProcess::OnProgress(LONGLONG written, LONGLONG size) {
    const int total = m_model->GetTotalUnpackedSize();
    if (!m_hDialog || total <= 0 || size <= 0) return;
    double before = 0;
    for (int i = 0; i < m_nIndex; ++i) before += m_model->GetItemUnpackedSize(i);
    PostPercent(static_cast<int>(written * 100 / size), OverallPercent(before + static_cast<double>(written), total));
}
