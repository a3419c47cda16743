// CCheckForUpdatesProcess: the worker that finds out whether the server offers
// something newer than the installed software. It downloads the version-information
// file the settings name, lets the update model read it, follows chained files one
// after the other, and ends with its exit code: 1 new version, 4 new installation
// package, 2 nothing newer (or unusable), -1 no connection or a failed transfer.
//
// Every version-information file is signed by the publisher: its signature
// ("<url>.sig") is fetched after it and checked with the settings' key before the file
// is read. A missing or wrong signature ends the check with -1 (stop code 30).
#pragma once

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
    bool DownloadVersionInfo(const CStringA& source);
    void OnDownloadComplete(const char* path, LPARAM tag);
    void OnSignatureComplete(const CStringA& signaturePath);
    // Checks the downloaded file against its signature; 0 or the stop code.
    int CheckSignature(const CStringA& signaturePath) const;
    void ReadVersionInfo();
    void OnTaskComplete(WPARAM step, LPARAM value);
    void OnStop(WPARAM code);

    CStringA m_source;        // the version-information file being fetched
    CStringA m_downloaded;    // where it was downloaded to
    bool m_fetchingSignature = false;
};
