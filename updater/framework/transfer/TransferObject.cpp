/*
 * Runs one copy at a time on the object's own thread, with the source's details left to virtual
 * methods. Download prepares the file on the caller's thread and posts a start message;
 * PreTranslateMessage receives it, lets the derived class copy through CopyData, and only then
 * sends the closing reports. The pending and close-requested flags, kept under the lock, decide
 * whether Close releases the source itself or leaves that to the end of the copy.
 */
#include "framework/transfer/TransferObject.h"

#include <climits>

#include "framework/transfer/TransferMessages.h"
#include "framework/transfer/TransferSupport.h"
#include "profile/WholeFile.h"

CTransferObject::CTransferObject() {
    // Owned by the download engine, which ends the thread before freeing the object.
    m_bAutoDelete = FALSE;
    // Its work comes from this process only.
    m_bPrivateQueue = TRUE;
}

CTransferObject::~CTransferObject() { CloseDestination(); }

BOOL CTransferObject::InitInstance() { return TRUE; }

int CTransferObject::ExitInstance() {
    Close();
    return CWinThread::ExitInstance();
}

// The order matters: FinishTransfer carries out a postponed Close before the deferred reports go
// out, so an owner that reacts to a report by opening a new source does not lose it to the old
// copy's cleanup.
BOOL CTransferObject::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd || msg->message != WM_AU_START_TRANSFER) return FALSE;
    m_deferredReports.clear();
    OnStartTransfer(static_cast<int>(msg->wParam));
    FinishTransfer();
    PostDeferredReports();
    return TRUE;
}

void CTransferObject::PostDeferredReports() {
    std::vector<MSG> reports;
    reports.swap(m_deferredReports);
    const DWORD owner = m_ownerThreadId;
    for (const MSG& report : reports)
        if (owner) AfxPostThreadMessage(owner, report.message, report.wParam, report.lParam);
    m_reporting = false;
}

bool CTransferObject::StopThread(DWORD timeoutMs) {
    if (!m_hThread) return true;
    // The quit message queues behind a start message already posted, so that copy is still run
    // before the thread ends.
    PostThreadMessage(WM_QUIT, 0, 0);
    return WaitForSingleObject(m_hThread, timeoutMs) == WAIT_OBJECT_0;
}

void CTransferObject::Close() {
    CSingleLock lock(&m_lock, TRUE);
    // Releasing here would pull the source and destination from under the copy loop. The object's
    // own thread may release at once, as ExitInstance does.
    if (m_transferPending && GetCurrentThreadId() != m_nThreadID) {
        m_closeRequested = true;
        return;
    }
    ReleaseSource();
    CloseDestination();
}

bool CTransferObject::IsTransferPending() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_transferPending || m_reporting;
}

void CTransferObject::FinishTransfer() {
    CSingleLock lock(&m_lock, TRUE);
    m_transferPending = false;
    if (m_closeRequested) {
        m_closeRequested = false;
        ReleaseSource();
        CloseDestination();
    }
}

void CTransferObject::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
    // Read once, so that the test and the post use the same id even if SetOwner changes it
    // meanwhile.
    const DWORD owner = m_ownerThreadId;
    if (!owner) return;
    // On the object's thread during a copy, what ends the copy is held back until the
    // object is idle (progress goes at once).
    if (message != WM_AU_PROGRESS && m_reporting && GetCurrentThreadId() == m_nThreadID) {
        MSG report = {};
        report.message = message;
        report.wParam = wParam;
        report.lParam = lParam;
        m_deferredReports.push_back(report);
        return;
    }
    AfxPostThreadMessage(owner, message, wParam, lParam);
}

void CTransferObject::PostComplete(int tag) {
    PostToOwner(WM_AU_COMPLETE, 0, tag);
}

void CTransferObject::ReportProgress(LONG position, LONG total) {
    const int value = ProgressStepValue(position, total, m_stepCount);
    // Only a changed step is posted, so many 1024-byte chunks within one step cause a single
    // message.
    if (!HasOwner() || value == m_lastStep) return;
    m_lastStep = value;
    PostToOwner(WM_AU_PROGRESS, static_cast<WPARAM>(value), m_stepCount);
}

void CTransferObject::SourceTimes(FILETIME& created, FILETIME& accessed, FILETIME& written) const {
    created = accessed = written = FILETIME{};
}

bool CTransferObject::PrepareResume(LONG /*offset*/) { return true; }

// All three must hold: a partial file, a stored stamp, and a stamp that matches the source now
// open.
bool CTransferObject::CanResume(const CStringA& destination) const {
    CStringA stored;
    return FileExists(CString(destination)) && ReadResumeStamp(destination, stored) &&
           StampAllowsResume(stored, SourceStamp());
}

void CTransferObject::Download(const char* destination, bool resume, HANDLE cancelEvent, int tag) {
    OnDownloadStart();
    if (!IsSourceOpen()) {
        OnDownloadWithoutSource();
        return;
    }
    m_destinationPath = destination ? destination : "";
    m_cancelEvent = cancelEvent;
    m_resumeRequested = resume;
    const CStringA folder = LeftOfLast(m_destinationPath, "\\");
    if (!PathExists(folder)) EnsureFolder(folder);
    const CString widePath(m_destinationPath);
    // A read-only or hidden attribute on an existing file would make opening it for writing fail.
    if (GetFileAttributesW(widePath) != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(widePath, FILE_ATTRIBUTE_NORMAL);
    CloseDestination();
    m_resumeOffset = 0;

    OpenDestination(resume);
    if (!m_destination) {
        OnDestinationNotOpened();
        PostToOwner(WM_AU_ERROR, static_cast<WPARAM>(DestinationError()), 0);
        return;
    }
    {
        CSingleLock lock(&m_lock, TRUE);
        m_transferPending = true;
        m_reporting = true;
        m_closeRequested = false;
    }
    // The flags above are set before posting because the object's thread may start, and even
    // finish, the copy before this call returns.
    if (!PostThreadMessage(WM_AU_START_TRANSFER, static_cast<WPARAM>(tag), 0)) {
        // The object's thread has ended: report instead of leaving the owner waiting.
        FinishTransfer();
        // Cleared by hand, since PostDeferredReports will not run for this transfer.
        m_reporting = false;
        CloseDestination();
        PostToOwner(WM_AU_ERROR, static_cast<WPARAM>(CopyError()), 0);
    }
}

// Leaves m_destination null when the file cannot be opened, which Download reports. With a
// matching stamp and a source of 10000 bytes, a partial file of 4096 gives offset 4096 if
// PrepareResume agrees, one of 10000 gives offset 10000, and one of 0 or 12000 is emptied and
// starts at 0.
void CTransferObject::OpenDestination(bool resume) {
    auto file = std::make_unique<CFile>();
    const CString path(m_destinationPath);
    if (resume && CanResume(m_destinationPath)) {
        if (!file->Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareExclusive |
                                  CFile::typeBinary))
            return;
        const LONGLONG length = file->GetLength();
        const LONG total = SourceLength();
        // Handed over before the cases below, because RestartDestination truncates through
        // m_destination.
        m_destination = std::move(file);
        if (length > 0 && total >= 0 && length == total) {
            m_resumeOffset = total;  // complete already: nothing to read
        } else if (length > 0 && total >= 0 && length < total && PrepareResume(static_cast<LONG>(length))) {
            m_resumeOffset = static_cast<LONG>(length);
        } else {
            // Longer than the source, a source of unknown length, or one that cannot
            // continue: start over rather than join bytes that may not belong together.
            RestartDestination();
        }
        return;
    }
    // The stamp is written before any data, so a copy that breaks off later can be matched with
    // its source.
    if (resume) WriteResumeStampFile(m_destinationPath, SourceStamp());
    if (file->Open(path, CFile::modeWrite | CFile::modeCreate | CFile::shareDenyWrite | CFile::typeBinary))
        m_destination = std::move(file);
}

void CTransferObject::RestartDestination() {
    m_resumeOffset = 0;
    if (m_destination) {
        m_destination->SetLength(0);
        m_destination->SeekToBegin();
    }
    // The old stamp may describe another state of the source; the new one belongs to the bytes
    // about to be written.
    if (m_resumeRequested) WriteResumeStampFile(m_destinationPath, SourceStamp());
}

void CTransferObject::CloseDestination() { m_destination.reset(); }

void CTransferObject::AbandonDestination() {
    // Noted before closing, so a file this transfer did not hold open is not deleted. Closing has
    // to come first, as Windows refuses to delete a file held open without delete sharing.
    const bool wasOpen = m_destination != nullptr;
    CloseDestination();
    if (wasOpen && !m_resumeRequested) DeleteFileW(CString(m_destinationPath));
}

// Called after the destination is closed, so that no write of the copy can move the modification
// time again. A null pointer makes SetFileTime leave that time as it is, and with no times given
// the file is not reopened.
void CTransferObject::ApplyTimes() {
    FILETIME created, accessed, written;
    SourceTimes(created, accessed, written);
    auto given = [](const FILETIME& t) { return t.dwLowDateTime || t.dwHighDateTime; };
    if (!given(created) && !given(accessed) && !given(written)) return;
    HANDLE file = CreateFileW(CString(m_destinationPath), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    SetFileTime(file, given(created) ? &created : nullptr, given(accessed) ? &accessed : nullptr,
                given(written) ? &written : nullptr);
    CloseHandle(file);
}

// A new copy of 2500 bytes reads 1024, 1024 and 452, then 0, and ends with position equal to
// total. Resumed at 1024, it seeks the source there, appends at the destination's end and reads
// 1024 and 452.
CTransferObject::CopyOutcome CTransferObject::CopyData(LONG total) {
    if (!m_destination) {
        PostToOwner(WM_AU_ERROR, static_cast<WPARAM>(NoDestinationError()), 0);
        return CopyOutcome::failed;
    }
    LONG position = m_resumeOffset;
    bool ok = true;
    // Skipped when the offset already equals the total: a finished partial file, or an empty
    // source, goes straight to closing and times. An unknown length always enters the loop.
    if (total < 0 || position != total) {
        // SeekSource is not called for offset 0, so a source that cannot seek can still be copied
        // from its start.
        ok = (position == 0 || SeekSource(position)) && m_destination->SeekToEnd() >= 0;
        char buffer[1024];
        while (ok) {
            const int read = ReadSource(buffer, sizeof(buffer));
            if (read < 0) ok = false;
            if (read <= 0) break;
            // Lengths are 32-bit: a source of 2 GB or more is not taken.
            if (position > LONG_MAX - read || !m_destination->Write(buffer, static_cast<UINT>(read))) {
                ok = false;
                break;
            }
            position += read;
            ReportProgress(position, total);
            // A zero time-out only polls; with the engine's auto-reset event, a successful wait
            // also consumes the signal.
            if (m_cancelEvent && WaitForSingleObject(m_cancelEvent, 0) == WAIT_OBJECT_0) {
                CloseDestination();  // the partial file stays
                return CopyOutcome::cancelled;
            }
        }
        // A source that ends before its announced length (a dropped connection) or runs
        // past it gives no complete copy.
        if (ok && total >= 0 && position != total) ok = false;
    }
    // The error is posted before the file is removed, but PostToOwner holds it back, so the owner
    // learns of it after the cleanup.
    if (!ok) {
        PostToOwner(WM_AU_ERROR, static_cast<WPARAM>(CopyError()), 0);
        AbandonDestination();
        return CopyOutcome::failed;
    }
    CloseDestination();
    ApplyTimes();
    return CopyOutcome::complete;
}
