/*
 * Ties a worker to the download engine for the length of its run: AttachAndStart makes the thread
 * its owner, StopTransfers ends the work early and ExitInstance lets go of the engine.
 */
#include "framework/workers/TransferWorker.h"

#include "framework/model/UpdateInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/transfer/Internet.h"

void CTransferWorker::AttachAndStart() {
    if (!m_settings) m_settings = CAutoUpdateSettings::GetInstance();
    if (!m_model) m_model = CUpdateInfo::GetInstance();
    if (!m_engine) m_engine = CInternet::GetInstance();
    m_engine->SetProxyLogin(m_settings->GetProxyUserName(), m_settings->GetProxyPassword());
    m_engine->SetOwnerThread(this);
    m_nExitCode = kResultFailed;
    m_nErrorCode = 0;
    // Posted last, when the engine already has this thread as its owner.
    PostSelf(WM_AU_TASK, kTaskStart, 0);
}

int CTransferWorker::ExitInstance() {
    // The engine outlives this worker: no transfer may report to it any more.
    if (m_engine) m_engine->SetOwnerThread(nullptr);
    return CUpdateWorker::ExitInstance();
}

void CTransferWorker::StopTransfers(WPARAM code, int exitCode) {
    m_nErrorCode = static_cast<int>(code);
    // Must be set before Quit, which ends the loop with m_nExitCode.
    m_nExitCode = exitCode;
    m_engine->StopAll();
    Sleep(100);
    Quit();
}
