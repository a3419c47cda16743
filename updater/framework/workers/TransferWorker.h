// CTransferWorker: a worker whose work is transfers of the download engine: it
// becomes the engine's owner thread when it starts, and no longer when it ends.
#pragma once

#include "framework/workers/UpdateWorker.h"

class CAutoUpdateSettings;
class CInternet;
class CUpdateInfo;

class CTransferWorker : public CUpdateWorker {
public:
    int ExitInstance() override;

protected:
    // Null parts are the program's singletons, fetched when the thread starts.
    CTransferWorker(CInternet* engine, CAutoUpdateSettings* settings, CUpdateInfo* model)
        : m_engine(engine), m_settings(settings), m_model(model) {}
    // On the worker's thread: fetches the missing parts, gives the engine the proxy
    // login and this thread as owner, sets exit code -1 and posts the start.
    void AttachAndStart();
    // Ends the run with a stop code: every transfer stops, then the loop ends.
    void StopTransfers(WPARAM code, int exitCode);

    CInternet* m_engine;
    CAutoUpdateSettings* m_settings;
    CUpdateInfo* m_model;
};
