/*
 * Serves a file on an FTP server as the source of a transfer. Open stores the login and connects;
 * ConnectAndOpen then builds session, connection and file handle in that order, and ReleaseSource
 * closes them in reverse. For a resume, PrepareResume reopens the file after a REST command and
 * records in m_restarted whether the server took it, which SeekSource reports.
 */
#include <windows.h>

#include <wininet.h>

#include <climits>

#include "framework/transfer/AppName.h"
#include "framework/transfer/InternetSession.h"
#include "framework/transfer/FtpFileObject.h"
#include "framework/transfer/TransferMessages.h"
#include "framework/transfer/TransferSupport.h"
#include "framework/transfer/UrlParts.h"

CFtpFileObject::CFtpFileObject() = default;

// ReleaseSource is virtual, so the handles must be released here: a base destructor no longer
// reaches this class's version.
CFtpFileObject::~CFtpFileObject() { ReleaseSource(); }

bool CFtpFileObject::Open(const char* url, const char* proxyUserName, const char* proxyPassword,
                          const char* userName, const char* password) {
    if (m_file) Close();
    m_login.Set(url, proxyUserName, proxyPassword, userName, password);
    return Connect();
}

bool CFtpFileObject::Connect() {
    ReleaseSource();
    m_restarted = false;
    // A connection that cannot serve the file is not kept open.
    if (ConnectAndOpen()) return true;
    ReleaseSource();
    return false;
}

bool CFtpFileObject::ConnectAndOpen() {
    m_session = InternetOpenA(TransferAgentName(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!m_session) return false;
    SetSessionOptions(m_session);

    CUrlParts parts;
    if (!SplitUrl(m_login.url, parts) || parts.service != kServiceFtp) return false;
    m_connection = InternetConnectA(m_session, parts.server, parts.port, TextOrNull(m_login.userName),
                                    TextOrNull(m_login.password), INTERNET_SERVICE_FTP, 0, 1);
    if (!m_connection || !FtpSetCurrentDirectoryA(m_connection, LeftOfLast(parts.object, "/"))) return false;
    m_fileName = FileNameOf(m_login.url);
    WIN32_FIND_DATAA found = {};
    // A file that cannot be listed is no failure: its size stays -1, its time zero, and opening is
    // still tried.
    HINTERNET listing = FtpFindFirstFileA(m_connection, m_fileName, &found, INTERNET_FLAG_RELOAD, 1);
    if (listing) {
        // Sizes travel as LONG: 2147483647 bytes is the largest kept, and one byte more counts as
        // unknown.
        m_remoteSize = found.nFileSizeHigh == 0 && found.nFileSizeLow <= static_cast<DWORD>(LONG_MAX)
                           ? static_cast<LONG>(found.nFileSizeLow)
                           : -1;
        m_remoteTime = found.ftLastWriteTime;
        // One operation at a time per FTP connection: the listing ends before the file opens.
        InternetCloseHandle(listing);
    }
    return OpenRemoteFile();
}

bool CFtpFileObject::OpenRemoteFile() {
    m_file = FtpOpenFileA(m_connection, m_fileName, GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 1);
    return m_file != nullptr;
}

CStringA CFtpFileObject::SourceStamp() const { return FormatResumeStamp(m_remoteTime); }

bool CFtpFileObject::PrepareResume(LONG offset) {
    // The open file occupies the connection, so it must close before a command can be sent.
    CloseInternetHandle(m_file);
    CStringA restart;
    restart.Format("REST %ld", offset);
    // REST applies to the transfer that follows it, so the file is reopened right after. Offset
    // 1000 sends "REST 1000".
    m_restarted = FtpCommandA(m_connection, FALSE, FTP_TRANSFER_TYPE_BINARY, restart, 1, nullptr) != FALSE;
    // A failed reopening leaves m_file null, and ReadSource then answers -1.
    OpenRemoteFile();
    return m_restarted;
}

bool CFtpFileObject::SeekSource(LONG /*offset*/) { return m_restarted; }

// Returns the bytes read, 0 at the end of the file and -1 on failure.
int CFtpFileObject::ReadSource(void* buffer, UINT size) {
    DWORD read = 0;
    if (!m_file || !InternetReadFile(m_file, buffer, size, &read)) return -1;
    return static_cast<int>(read);
}

void CFtpFileObject::ReleaseSource() {
    CloseInternetHandle(m_file);
    CloseInternetHandle(m_connection);
    CloseInternetHandle(m_session);
    // Cleared so that a later file without a listing does not inherit this one's size and time.
    m_remoteSize = -1;
    m_remoteTime = FILETIME{};
}

void CFtpFileObject::OnStartTransfer(int tag) {
    m_lastStep = 0;
    m_stepCount = GetProgressSteps(m_remoteSize);
    CopyData(m_remoteSize);
    // The restart held for this copy only; left set, SeekSource would vouch for a position nobody
    // asked for.
    m_restarted = false;
    PostComplete(tag);
}

int CFtpFileObject::NoDestinationError() const { return kErrFtpOrFileCopy; }
int CFtpFileObject::CopyError() const { return kErrFtpOrFileCopy; }
int CFtpFileObject::DestinationError() const { return kErrFtpOrFileCopy; }
