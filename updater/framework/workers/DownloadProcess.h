// CDownloadProcess: the worker that downloads the archive of every update item into
// the temporary folder, one after the other in list order, and tells the dialog the
// current file's and the overall progress (weighted by the items' remote sizes).
// Exit codes: 0 all downloaded, 3 cancelled, -1 failed (GetErrorCode tells why).
// Only http, https and ftp sources are fetched, each into a name of its own inside the
// temporary folder. A transfer that breaks off (a dropped connection, a body shorter
// than announced) is taken up again where it broke, at most twice, when the server
// can send the rest of the same file; the signed digest checks the joined archive.
#pragma once

#include <vector>

#include "classlib/String.h"
#include "framework/workers/TransferWorker.h"

class CUpdateItem;

class CDownloadProcess : public CTransferWorker {
public:
    // Null parts are the program's singletons, fetched when the thread starts.
    CDownloadProcess(CInternet* engine = nullptr, CAutoUpdateSettings* settings = nullptr,
                     CUpdateInfo* model = nullptr);

    BOOL InitInstance() override;
    // From the dialog's thread: the running transfer stops and the run ends cancelled.
    void Cancel();

    // The archive's local name: the last part of the URL's path when it is a plain
    // file name (else "update.zip"), made unique among the names taken before.
    static CStringA ArchiveName(const CStringA& url, const std::vector<CStringA>& taken = {});

protected:
    BOOL OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL IsConnected();

private:
    void StartDownload();
    void DownloadItem();
    void OnDownloadComplete(LPARAM tag);
    void OnStop(WPARAM code);
    // Continues the current archive after a broken transfer; false when no attempt is left.
    bool ResumeItem(WPARAM code);
    void OnProgress(int step, int steps);

    int m_nIndex = 0;
    int m_nAttempt = 0;     // of the current archive, 0 for the first
    int m_nTag = 1;         // the current transfer's: completions of earlier ones are old news
    CUpdateItem* m_pItem = nullptr;
    volatile LONG m_bCancel = FALSE;
};
