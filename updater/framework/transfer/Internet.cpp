/*
 * Routes each URL to one of three long-lived transfer threads and guards their pointers with one
 * lock. A transfer clears the cancel event, makes sure the threads exist, opens the source on the
 * caller's thread and hands the copy to the object's own thread; a size query opens, measures and
 * closes without copying. Cancelling only signals the shared event, while stopping also ends the
 * threads and leaves the pointers null, a state from which the next transfer or size query
 * recovers.
 */
#include "framework/transfer/Internet.h"

#include "framework/log/TraceDispatcher.h"
#include "framework/transfer/FtpFileObject.h"
#include "framework/transfer/HttpFileObject.h"
#include "framework/transfer/NetworkFileObject.h"

namespace {

// How long StopAll waits for a transfer thread: a copy ends after its current chunk,
// which a stalled server holds for at most the receive time-out.
constexpr DWORD kStopWaitMs = 60000;

template <typename T>
T* StartTransferThread() {
    T* object = new T;
    object->CreateThread();
    return object;
}

// Close comes first, so that a source with no copy running is released at once and a running copy
// is told to release it when it ends. The pointer is nulled even on a time-out, which lets
// EnsureTransferObjects start a fresh object.
template <typename T>
void StopTransferThread(T*& object) {
    if (!object) return;
    object->Close();
    // A thread that does not end keeps its object: freeing it under the thread
    // would be worse than the leak.
    if (object->StopThread(kStopWaitMs)) delete object;
    object = nullptr;
}

}  // namespace

// The instance is never deleted here, so the destructor and its waits for the threads do not run
// at program exit.
CInternet* CInternet::GetInstance() {
    static CInternet* instance = new CInternet;
    return instance;
}

// The event is auto-reset and starts signalled; DownloadFile resets it before each transfer.
CInternet::CInternet() : m_cancelEvent(CreateEventW(nullptr, FALSE, TRUE, nullptr)) { EnsureTransferObjects(); }

CInternet::~CInternet() {
    StopAll();
    if (m_cancelEvent) CloseHandle(m_cancelEvent);
}

// Owners are set on every call, so objects created after StopAll report to the thread that
// SetOwnerThread stored earlier.
void CInternet::EnsureTransferObjects() {
    CSingleLock lock(&m_lock, TRUE);
    if (!m_http) m_http = StartTransferThread<CHttpFileObject>();
    if (!m_ftp) m_ftp = StartTransferThread<CFtpFileObject>();
    if (!m_file) m_file = StartTransferThread<CNetworkFileObject>();
    m_http->SetOwner(m_owner);
    m_ftp->SetOwner(m_owner);
    m_file->SetOwner(m_owner);
}

void CInternet::SetOwnerThread(CWinThread* owner) {
    CSingleLock lock(&m_lock, TRUE);
    m_owner = owner;
    if (m_http) m_http->SetOwner(owner);
    if (m_ftp) m_ftp->SetOwner(owner);
    if (m_file) m_file->SetOwner(owner);
}

void CInternet::SetProxyLogin(const char* userName, const char* password) {
    m_proxyUserName = userName ? userName : "";
    m_proxyPassword = password ? password : "";
}

int CInternet::GetServiceType(const char* url) {
    if (!url) return kServiceFile;
    // The disk is asked before the text is parsed, so an existing path counts as a file whatever
    // SplitUrl would make of it.
    if (GetFileAttributesW(CString(url)) != INVALID_FILE_ATTRIBUTES) return kServiceFile;
    CUrlParts parts;
    if (!SplitUrl(url, parts)) return kServiceFile;
    return parts.service;
}

bool CInternet::DownloadFile(const char* url, const char* destination, bool resume, int tag) {
    AU_TRACE("CInternet::DownloadFile\n");
    // A Cancel that found no copy running leaves the event signalled; without this reset it would
    // end the new copy after its first chunk.
    ResetEvent(m_cancelEvent);
    EnsureTransferObjects();
    // EnsureTransferObjects has released the lock by now, so a StopAll may slip in between; hence
    // the null tests below.
    CSingleLock lock(&m_lock, TRUE);
    switch (GetServiceType(url)) {
    case kServiceFtp:
        if (!m_ftp || !m_ftp->Open(url, m_proxyUserName, m_proxyPassword, m_ftpUserName, m_ftpPassword)) return false;
        AU_TRACE("AFX_INET_SERVICE_FTP\n");
        m_ftp->Download(destination, resume, m_cancelEvent, tag);
        return true;
    case kServiceHttp:
    case kServiceHttps:
        if (!m_http || !m_http->Open(url, m_proxyUserName, m_proxyPassword, m_httpUserName, m_httpPassword))
            return false;
        AU_TRACE("AFX_INET_SERVICE_HTTP\n");
        m_http->Download(destination, resume, m_cancelEvent, tag);
        return true;
    case kServiceFile:
        if (!m_file || !m_file->Open(url)) return false;
        AU_TRACE("AFX_INET_SERVICE_FILE\n");
        m_file->Download(destination, resume, m_cancelEvent, tag);
        return true;
    default:
        return false;
    }
}

LONG CInternet::GetRemoteFileSize(const char* url) {
    EnsureTransferObjects();
    CSingleLock lock(&m_lock, TRUE);
    LONG size = -1;
    switch (GetServiceType(url)) {
    case kServiceFtp:
        if (m_ftp && m_ftp->Open(url, m_proxyUserName, m_proxyPassword, m_ftpUserName, m_ftpPassword))
            size = m_ftp->GetRemoteSize();
        // Close runs even when Open failed, so no half-opened source is left behind.
        if (m_ftp) m_ftp->Close();
        break;
    case kServiceHttp:
    case kServiceHttps:
        if (m_http && m_http->Open(url, m_proxyUserName, m_proxyPassword, m_httpUserName, m_httpPassword))
            size = m_http->GetLength();
        if (m_http) m_http->Close();
        break;
    case kServiceFile:
        if (m_file && m_file->Open(url)) size = m_file->GetLength();
        if (m_file) m_file->Close();
        break;
    default:
        break;
    }
    return size;
}

bool CInternet::IsTransferRunning() const {
    CSingleLock lock(&m_lock, TRUE);
    return (m_http && m_http->IsTransferPending()) || (m_ftp && m_ftp->IsTransferPending()) ||
           (m_file && m_file->IsTransferPending());
}

void CInternet::Cancel() { SetEvent(m_cancelEvent); }

void CInternet::AbortAll() {
    // Signalled before the lock is taken, so a running copy can begin to stop while this call
    // still waits for the lock.
    Cancel();
    CSingleLock lock(&m_lock, TRUE);
    if (m_http) m_http->Close();
    if (m_file) m_file->Close();
    if (m_ftp) m_ftp->Close();
}

void CInternet::StopAll() {
    Cancel();
    CSingleLock lock(&m_lock, TRUE);
    StopTransferThread(m_http);
    StopTransferThread(m_file);
    StopTransferThread(m_ftp);
}
