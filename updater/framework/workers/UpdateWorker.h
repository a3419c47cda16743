// CUpdateWorker: what the version check, download and unpack workers share: a thread
// with a private message queue that receives its work as thread messages posted
// within the process (none another process posts can reach or end it), reports by its
// exit code, and posts its progress to the update dialog's window.
#pragma once

#include <windows.h>

#include "classlib/Thread.h"
#include "framework/workers/WorkerMessages.h"

class CUpdateWorker : public CWinThread {
public:
    CUpdateWorker() {
        m_bAutoDelete = FALSE;
        m_bPrivateQueue = TRUE;
    }

    // The exit code while the thread runs (-1 from the start of InitInstance).
    int GetExitCode() const { return m_nExitCode; }
    // The last stop code (the dialog's error detail).
    int GetErrorCode() const { return m_nErrorCode; }
    int ExitInstance() override { return m_nExitCode; }
    // The dialog that receives the progress, before the thread starts.
    void SetDialog(HWND dialog) { m_hDialog = dialog; }
    BOOL PreTranslateMessage(MSG* msg) override;

    // Starts the thread and waits (up to the timeout) for it to end, answering the
    // messages sent to the caller's windows meanwhile; the result is its exit code, -1
    // when it did not end. For callers that have no loop of their own.
    static int RunToEnd(CUpdateWorker& worker, DWORD timeoutMs = INFINITE);

protected:
    // One thread message of the worker's own; TRUE when it was the worker's.
    virtual BOOL OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    void PostSelf(UINT message, WPARAM wParam, LPARAM lParam) { PostThreadMessage(message, wParam, lParam); }
    // Ends the loop with the exit code; reports that are still queued (a failed
    // transfer's completion follows its error) are dropped.
    void Quit() {
        m_bQuitting = true;
        PostQuit(m_nExitCode);
    }
    // The overall and file percent to the dialog, once it is known.
    void PostPercent(int filePercent, int overallPercent) const;

    int m_nErrorCode = 0;
    HWND m_hDialog = nullptr;
    bool m_bQuitting = false;
};

// round(part x 100 / total), at most 100; 0 when total is not above 0.
int OverallPercent(double part, double total);
