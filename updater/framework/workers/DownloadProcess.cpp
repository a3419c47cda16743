/*
 * Fetches the archives of the model's items one at a time, driven by thread messages. The start
 * message leads to checks of the connection, the item list and the disk space, then the engine is
 * asked for the first archive; its completion marks the item and starts the next. An error either
 * resumes the same archive or ends the run. m_nIndex and m_pItem name the current item and m_nTag
 * the transfer whose completion counts, while m_bCancel is the flag another thread may raise.
 */
#include "framework/workers/DownloadProcess.h"

#include "framework/files/PathConfinement.h"
#include "framework/files/UpdateFiles.h"
#include "framework/model/UpdateInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/transfer/Internet.h"
#include "framework/transfer/TransferMessages.h"

namespace {
constexpr int kArchiveTag = 1;
// A broken transfer is taken up again this often.
constexpr int kResumeAttempts = 2;
// The transfer objects' errors of a copy that broke off on its way.
bool IsBrokenCopy(WPARAM code) { return code == 22 || code == 7; }
}  // namespace

CDownloadProcess::CDownloadProcess(CInternet* engine, CAutoUpdateSettings* settings, CUpdateInfo* model)
    : CTransferWorker(engine, settings, model) {}

BOOL CDownloadProcess::IsConnected() { return IsInternetConnected(); }

CStringA CDownloadProcess::ArchiveName(const CStringA& url, const std::vector<CStringA>& taken) {
    return LocalNameForUrl(url, taken, "update.zip");
}

BOOL CDownloadProcess::InitInstance() {
    m_nIndex = 0;
    m_pItem = nullptr;
    AttachAndStart();
    return TRUE;
}

void CDownloadProcess::Cancel() {
    // The flag goes up before the engine stops, so that an error caused by the stop finds it set
    // and ResumeItem does not start the archive again.
    InterlockedExchange(&m_bCancel, TRUE);
    if (m_engine) m_engine->Cancel();
}

BOOL CDownloadProcess::OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_AU_TASK:
        if (wParam == kTaskStart) {
            StartDownload();
        } else if (wParam == kTaskDownloadsDone) {
            m_nExitCode = kResultDone;
            Quit();
        }
        return TRUE;
    case WM_AU_COMPLETE:
        OnDownloadComplete(lParam);
        return TRUE;
    case WM_AU_ERROR:
        OnStop(wParam);
        return TRUE;
    case WM_AU_PROGRESS:
        OnProgress(static_cast<int>(wParam), static_cast<int>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

void CDownloadProcess::StartDownload() {
    if (!IsConnected()) return PostSelf(WM_AU_ERROR, kStopNoConnection, 0);
    if (m_model->GetItemCount() == 0) return PostSelf(WM_AU_ERROR, kStopNoItems, 0);
    const int total = m_model->GetTotalDownloadSize();
    // A negative total would turn into a huge unsigned number, so it counts as 0.
    if (!HasFreeSpace(m_settings->GetTempFolder(), total > 0 ? static_cast<ULONGLONG>(total) : 0))
        return PostSelf(WM_AU_ERROR, kStopNoDiskSpace, 0);
    m_nIndex = 0;
    m_pItem = m_model->GetItem(0);
    if (!m_pItem) return PostSelf(WM_AU_ERROR, kStopNoItems, 0);
    DownloadItem();
}

void CDownloadProcess::DownloadItem() {
    if (!IsAcceptedUpdateSource(m_pItem->m_strUrl)) return PostSelf(WM_AU_ERROR, kStopSourceRefused, 0);
    // Two items whose URLs end in one name must not overwrite each other.
    std::vector<CStringA> taken;
    // The names are cut from the paths the earlier items were given. Without a backslash
    // ReverseFind gives -1, so Mid starts at 0 and takes the whole string.
    for (int i = 0; i < m_nIndex; ++i) {
        const CStringA& earlier = m_model->GetItem(i)->m_strArchivePath;
        taken.push_back(earlier.Mid(earlier.ReverseFind('\\') + 1));
    }
    if (!JoinInsideFolder(m_settings->GetTempFolder(), ArchiveName(m_pItem->m_strUrl, taken),
                          m_pItem->m_strArchivePath))
        return PostSelf(WM_AU_ERROR, kStopSourceRefused, 0);
    m_nAttempt = 0;
    m_nTag = kArchiveTag;
    // With resume: the stamp beside the archive lets a broken transfer continue.
    if (!m_engine->DownloadFile(m_pItem->m_strUrl, m_pItem->m_strArchivePath, true, m_nTag))
        PostSelf(WM_AU_ERROR, kStopTransferNotStarted, 0);
}

bool CDownloadProcess::ResumeItem(WPARAM code) {
    if (!m_pItem || m_bCancel || !IsBrokenCopy(code) || m_nAttempt >= kResumeAttempts) return false;
    ++m_nAttempt;
    // Each attempt has its own tag, 101 and then 201, so a late completion of the broken first
    // transfer, tagged 1, no longer matches in OnDownloadComplete.
    m_nTag = kArchiveTag + 100 * m_nAttempt;
    return m_engine->DownloadFile(m_pItem->m_strUrl, m_pItem->m_strArchivePath, true, m_nTag);
}

void CDownloadProcess::OnDownloadComplete(LPARAM tag) {
    if (m_bCancel) return PostSelf(WM_AU_ERROR, kStopCancelled, 0);
    if (tag != m_nTag || !m_pItem) return;
    m_pItem->m_nState = kItemDownloaded;
    // A null item ends the chain, so GetItem has to give null past the last index; the count then
    // tells a finished list from one that broke off early.
    m_pItem = m_model->GetItem(++m_nIndex);
    if (m_pItem) return DownloadItem();
    const bool allDone = m_nIndex >= m_model->GetItemCount();
    m_nIndex = 0;
    if (allDone) PostSelf(WM_AU_TASK, kTaskDownloadsDone, 0);
    else PostSelf(WM_AU_ERROR, kStopNoItems, 0);
}

void CDownloadProcess::OnStop(WPARAM code) {
    if (ResumeItem(code)) return;
    StopTransfers(code, code == kStopCancelled ? kResultCancelled : kResultFailed);
}

void CDownloadProcess::OnProgress(int step, int steps) {
    const int total = m_model->GetTotalDownloadSize();
    if (!m_hDialog || total <= 0 || steps <= 0 || !m_pItem) return;
    double before = 0;
    // Items without a positive size count as 0. With a total of 400, a finished item of 300 and a
    // current one of 100 at step 1 of 2 make 300 + 50 = 350, so the dialog gets 50 and 88 percent.
    for (int i = 0; i < m_nIndex; ++i) before += m_model->GetItemSize(i) > 0 ? m_model->GetItemSize(i) : 0;
    const double current = m_pItem->m_nSize > 0 ? m_pItem->m_nSize : 0;
    const double done = before + static_cast<double>(static_cast<long long>(current * step / steps + 0.5));
    PostPercent(static_cast<int>(static_cast<long long>(step) * 100 / steps), OverallPercent(done, total));
}
