// CCheckForUpdatesProcess: the worker that finds out whether the server offers
// something newer than the installed software. It downloads the version-information
// file the settings name, lets the update model read it, follows chained files one
// after the other, and ends with its exit code: 1 new version, 4 new installation
// package, 2 nothing newer (or unusable), -1 no connection or a failed transfer.
//
// Every version-information file is signed by the publisher: its signature
// ("<url>.sig") is fetched after it and checked with the settings' key on the bytes
// read once, which are then parsed. A missing or wrong signature ends the check with
// -1 (stop code 30); a signed file of another kind (the firmware's for the software's)
// with 35; a file the settings name that was issued before the newest one accepted
// (a replayed one) with 36; a chained file that is not the step the file before it
// named (another release of the publisher's put in its place) with 38. The newest
// issue time accepted is kept only up to a day ahead of the clock.
#pragma once

#include <vector>

#include "classlib/String.h"
#include "framework/workers/TransferWorker.h"


class CCheckForUpdatesProcess : public CTransferWorker {
public:
    // Null parts are the program's singletons, fetched when the thread starts.
    CCheckForUpdatesProcess(CInternet* engine = nullptr, CAutoUpdateSettings* settings = nullptr,
                            CUpdateInfo* model = nullptr);

    BOOL InitInstance() override;

protected:
    BOOL OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The connection test (tests replace it).
    virtual BOOL IsConnected();

private:
    void StartCheckVersion();
    // chained: a file the last one named (not the one the settings name).
    bool DownloadVersionInfo(const CStringA& source, bool chained);
    void OnDownloadComplete(LPARAM tag);
    void OnSignatureComplete(const CStringA& signaturePath);
    // Checks the downloaded bytes against their signature; 0 or the stop code.
    int CheckSignature(const std::vector<BYTE>& bytes, const CStringA& signature) const;
    // Refuses the settings' file when it was issued before the newest one accepted
    // (and keeps a newer one's time, when not more than a day ahead of the clock); 0 or
    // the stop code.
    int CheckIssueTime(const CStringA& issued) const;
    void ReadVersionInfo(const std::vector<BYTE>& bytes);
    void OnTaskComplete(WPARAM step, LPARAM value);
    void OnStop(WPARAM code);

    CStringA m_source;        // the version-information file being fetched
    CStringA m_downloaded;    // where it was downloaded to
    bool m_chained = false;
    bool m_fetchingSignature = false;
};
