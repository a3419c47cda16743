// CTransferObject: what the three transfer objects (HTTP, FTP, local or UNC file)
// share. Each object is a thread with a message queue that copies one open source
// into one local file at a time and reports to an owner thread with posted messages
// (TransferMessages.h).
//
// One transfer: Open (the derived class, caller's thread) -> Download (caller's
// thread: prepares the destination, posts WM_AU_START_TRANSFER to the object's
// thread) -> the copy in 1024-byte chunks on the object's thread, with progress and
// a cancel event polled after every chunk -> WM_AU_COMPLETE, after WM_AU_ERROR when
// something failed. A caller starts no second transfer on an object before the first
// has reported.
//
// Resume: when asked to, a transfer continues a partial destination whose stamp
// file ("<destination>.rsm") holds the source's modification stamp; otherwise it
// starts over and writes the stamp. A copy that fails leaves no open file behind;
// without resume its partial destination is removed, with resume it stays for the
// next attempt. A cancelled copy leaves its partial destination.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "classlib/File.h"
#include "classlib/String.h"
#include "classlib/Sync.h"
#include "classlib/Thread.h"

class CTransferObject : public CWinThread {
public:
    CTransferObject();
    ~CTransferObject() override;

    // The thread that receives the reports; nothing is posted while it is null. The
    // owner is kept by its thread id, so a report that races with an owner that has
    // just ended goes nowhere instead of touching a freed object.
    void SetOwner(CWinThread* owner) { m_ownerThreadId = owner ? owner->m_nThreadID : 0; }
    // Prepares destination (folders made, attributes cleared, opened or continued)
    // and starts the copy on the object's thread. Failures are reported to the owner.
    void Download(const char* destination, bool resume, HANDLE cancelEvent, int tag);
    // Releases the source and any open destination. Called from another thread while a
    // copy runs, it leaves the release to the copy, which the cancel event ends.
    void Close();
    // Ends the object's thread (after the copy that runs, if any) and waits for it.
    // False when it did not end within the time.
    bool StopThread(DWORD timeoutMs);

    const CStringA& GetDestinationPath() const { return m_destinationPath; }
    // From Download's start message until the copy has reported.
    bool IsTransferPending() const;
    // Whether an owner thread is set.
    bool HasOwner() const { return m_ownerThreadId != 0; }

protected:
    // --- what a kind of source supplies ---
    virtual bool IsSourceOpen() const = 0;
    // The resume stamp of the open source (FormatResumeStamp of its modification time).
    virtual CStringA SourceStamp() const = 0;
    // The source's length, -1 when unknown.
    virtual LONG SourceLength() const = 0;
    // Moves the source to offset before the copy continues there; false when it cannot.
    virtual bool SeekSource(LONG offset) = 0;
    // Bytes read (0 at the end), or -1 on an error.
    virtual int ReadSource(void* buffer, UINT size) = 0;
    // Times given to the finished destination (zero ones are not applied).
    virtual void SourceTimes(FILETIME& created, FILETIME& accessed, FILETIME& written) const;
    // Lets the source continue at offset (0 < offset < length) before the copy starts;
    // false starts the transfer over.
    virtual bool PrepareResume(LONG offset);
    virtual void ReleaseSource() = 0;
    virtual void OnStartTransfer(int tag) = 0;
    // Download found no open source.
    virtual void OnDownloadWithoutSource() {}
    virtual void OnDownloadStart() {}
    virtual void OnDestinationNotOpened() {}

    // Error codes of this kind of object.
    virtual int NoDestinationError() const = 0;
    virtual int CopyError() const = 0;
    virtual int DestinationError() const = 0;

    // --- shared steps ---
    enum class CopyOutcome { complete, cancelled, failed };
    // Copies the source into the destination from the resume offset on (total -1:
    // until the source ends). Reports errors; the destination is closed afterwards.
    CopyOutcome CopyData(LONG total);
    void ReportProgress(LONG position, LONG total);
    void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);
    void PostComplete(int tag);
    // Truncates the open destination and starts the transfer over (new stamp when
    // resuming).
    void RestartDestination();
    // A transfer that failed: the destination is closed, and removed unless a later
    // attempt may continue it.
    void AbandonDestination();

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    std::atomic<DWORD> m_ownerThreadId{0};
    int m_lastStep = 0;
    int m_stepCount = 0;
    HANDLE m_cancelEvent = nullptr;
    CStringA m_destinationPath;
    std::unique_ptr<CFile> m_destination;
    bool m_resumeRequested = false;
    LONG m_resumeOffset = 0;

private:
    bool CanResume(const CStringA& destination) const;
    void OpenDestination(bool resume);
    void CloseDestination();
    void ApplyTimes();
    void FinishTransfer();

    void PostDeferredReports();

    mutable CCriticalSection m_lock;
    bool m_transferPending = false;
    bool m_closeRequested = false;
    // The reports that end a copy (error, completion) wait until the object is idle
    // again: an owner that answers one with its next Open must find the object free,
    // not have its new source torn down by the end of the old copy.
    std::vector<MSG> m_deferredReports;
    std::atomic<bool> m_reporting{false};
};
