/*
 * Passes thread messages on to the derived worker, sends progress to the dialog and runs a worker
 * to its end for a caller that waits.
 */
#include "framework/workers/UpdateWorker.h"

#include <cmath>

#include "sysutil/DispatchingWait.h"

BOOL CUpdateWorker::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd) return FALSE;
    if (m_bQuitting) return TRUE;
    return OnThreadMessage(msg->message, msg->wParam, msg->lParam);
}

void CUpdateWorker::PostPercent(int filePercent, int overallPercent) const {
    if (m_hDialog) ::PostMessageW(m_hDialog, WM_AU_PERCENT, static_cast<WPARAM>(filePercent), overallPercent);
}

int CUpdateWorker::RunToEnd(CUpdateWorker& worker, DWORD timeoutMs) {
    if (!worker.CreateThread()) return kResultFailed;
    // After a timeout the thread may still be running, so the worker object must outlive it.
    if (WaitAnsweringSentMessages(worker.m_hThread, timeoutMs) != WAIT_OBJECT_0) return kResultFailed;
    DWORD code = 0;
    if (!GetExitCodeThread(worker.m_hThread, &code)) return kResultFailed;
    return static_cast<int>(code);
}

int OverallPercent(double part, double total) {
    if (total <= 0) return 0;
    // Adding 0.5 before floor rounds halves up: 350 of 400 is 87.5 and gives 88.
    const int percent = static_cast<int>(std::floor(part * 100.0 / total + 0.5));
    return percent > 100 ? 100 : percent;
}
