#include "framework/workers/UpdateWorker.h"

#include <cmath>

BOOL CUpdateWorker::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd) return FALSE;
    if (msg->message == WM_AU_SET_DIALOG) {
        m_hDialog = reinterpret_cast<HWND>(msg->wParam);
        return TRUE;
    }
    if (m_bQuitting) return TRUE;
    return OnThreadMessage(msg->message, msg->wParam, msg->lParam);
}

void CUpdateWorker::PostPercent(int filePercent, int overallPercent) const {
    if (m_hDialog) ::PostMessageW(m_hDialog, WM_AU_PERCENT, static_cast<WPARAM>(filePercent), overallPercent);
}

int CUpdateWorker::RunToEnd(CUpdateWorker& worker, DWORD timeoutMs) {
    if (!worker.CreateThread()) return kResultFailed;
    if (!WaitAnsweringSentMessages(worker.m_hThread, timeoutMs)) return kResultFailed;
    DWORD code = 0;
    if (!GetExitCodeThread(worker.m_hThread, &code)) return kResultFailed;
    return static_cast<int>(code);
}

bool WaitAnsweringSentMessages(HANDLE thread, DWORD limitMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (limitMs != INFINITE && elapsed >= limitMs) return ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
        const DWORD wait = limitMs == INFINITE ? INFINITE : limitMs - elapsed;
        const DWORD result = ::MsgWaitForMultipleObjects(1, &thread, FALSE, wait, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0) return true;
        if (result != WAIT_OBJECT_0 + 1) return false;
        // Peeking for sent messages only calls their window procedures; nothing is removed.
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

int OverallPercent(double part, double total) {
    if (total <= 0) return 0;
    const int percent = static_cast<int>(std::floor(part * 100.0 / total + 0.5));
    return percent > 100 ? 100 : percent;
}
