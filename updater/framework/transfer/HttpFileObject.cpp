/*
 * Serves a file over HTTP or HTTPS as the source of a transfer. Open connects and sends a plain
 * GET at once, but its status is judged only in OnStartTransfer. PrepareResume replaces that
 * request with one for the remaining bytes, on the same connection. m_rangeRequested links the
 * steps: PrepareResume sets it, OnStartTransfer keeps it only if the server really sent a part,
 * and SeekSource answers from it.
 */
#include <windows.h>

#include <wininet.h>

#include <climits>
#include <cstdlib>

#include "framework/log/TraceDispatcher.h"
#include "framework/proxy/ProxyInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/transfer/AppName.h"
#include "framework/transfer/InternetSession.h"
#include "framework/transfer/HttpFileObject.h"
#include "framework/transfer/TransferMessages.h"
#include "framework/transfer/TransferSupport.h"
#include "framework/transfer/UrlParts.h"

CHttpFileObject::CHttpFileObject() = default;

CHttpFileObject::~CHttpFileObject() { ReleaseSource(); }

bool CHttpFileObject::Open(const char* url, const char* proxyUserName, const char* proxyPassword,
                           const char* userName, const char* password) {
    if (m_request) Close();
    m_login.Set(url, proxyUserName, proxyPassword, userName, password);
    return Connect();
}

bool CHttpFileObject::Connect() {
    ReleaseSource();
    // Reset here and nowhere else, so the first request and a later resume request draw on the
    // same kMaxSends.
    m_sendCount = 0;
    m_rangeRequested = false;

    CProxyAnswer proxy;
    CProxyInfo::GetInstance()->GetProxyForUrl(m_login.url, proxy);
    const CStringA agent = TransferAgentName();
    m_session = InternetOpenA(agent, proxy.accessType, TextOrNull(proxy.proxyList), TextOrNull(proxy.bypassList), 0);
    // An access type the system refuses leaves the choice to its own settings.
    if (!m_session) m_session = InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!m_session) return false;
    SetSessionOptions(m_session);

    CUrlParts parts;
    if (!SplitUrl(m_login.url, parts) || (parts.service != kServiceHttp && parts.service != kServiceHttps)) return false;
    // Kept in members because OpenRequest needs both again when a resume makes a second request.
    m_object = parts.object;
    m_secure = parts.service == kServiceHttps;
    m_connection = InternetConnectA(m_session, parts.server, parts.port, TextOrNull(m_login.userName), TextOrNull(m_login.password),
                                    INTERNET_SERVICE_HTTP, 0, 1);
    if (!m_connection || !OpenRequest()) return false;
    // A request that cannot be sent is found when its status is read.
    SendWithProxyAuth(nullptr);
    return true;
}

bool CHttpFileObject::OpenRequest() {
    CloseInternetHandle(m_request);
    // RELOAD fetches from the server instead of the cache; KEEP_CONNECTION lets a repeated send
    // use the same connection.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION;
    if (m_secure) flags |= INTERNET_FLAG_SECURE;
    m_request = HttpOpenRequestA(m_connection, "GET", m_object, nullptr, nullptr, nullptr, flags, 1);
    return m_request != nullptr;
}

// Sends the request, and again after a 407 as long as credentials can be set and kMaxSends allows.
// False means the send itself failed; true says nothing about the status, which may still be 407.
bool CHttpFileObject::SendWithProxyAuth(const char* extraHeaders) {
    while (m_sendCount < kMaxSends) {
        ++m_sendCount;
        // A length of -1 tells WinInet that the headers end at their zero.
        if (!HttpSendRequestA(m_request, extraHeaders, extraHeaders ? static_cast<DWORD>(-1) : 0, nullptr, 0))
            return false;
        if (StatusCode() != HTTP_STATUS_PROXY_AUTH_REQ || !SetProxyCredentials()) return true;
    }
    return true;
}

// Puts the stored proxy login on the current request, so the caller must resend that same request.
// The message box holds up the transfer until it is closed, and it appears even when no login is
// stored. False then ends the retries and leaves the 407 for OnStartTransfer to report.
bool CHttpFileObject::SetProxyCredentials() {
    const CAutoUpdateSettings* settings = CAutoUpdateSettings::GetInstance();
    const CStringA user = settings->GetProxyUserName().Left(1023);
    const CStringA password = settings->GetProxyPassword().Left(1023);
    MessageBoxA(nullptr, "Proxy Authentication NEEDED!!!!", TransferAgentName(), MB_OK);
    if (user.IsEmpty() || password.IsEmpty()) return false;
    InternetSetOptionA(m_request, INTERNET_OPTION_PROXY_USERNAME, const_cast<char*>(user.GetString()),
                       static_cast<DWORD>(user.GetLength()));
    InternetSetOptionA(m_request, INTERNET_OPTION_PROXY_PASSWORD, const_cast<char*>(password.GetString()),
                       static_cast<DWORD>(password.GetLength()));
    return true;
}

// 0 stands for no request or no readable answer. It is no HTTP status, so OnStartTransfer treats
// it as an error.
DWORD CHttpFileObject::StatusCode() const {
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!m_request ||
        !HttpQueryInfoA(m_request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return 0;
    return status;
}

// Content-Length of the current answer, or -1 if it is missing, malformed or beyond LONG. Reading
// the text as 64 bits lets "3000000000" be recognised as too large, where a 32-bit parse would
// stop at LONG_MAX and look valid.
LONG CHttpFileObject::GetLength() const {
    if (!m_request) return -1;
    char text[32] = {};
    // One byte is held back so that the text stays zero-terminated.
    DWORD size = sizeof(text) - 1;
    if (!HttpQueryInfoA(m_request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return -1;
    char* end = nullptr;
    const long long length = strtoll(text, &end, 10);
    if (end == text || *end || length < 0 || length > LONG_MAX) return -1;
    return static_cast<LONG>(length);
}

// The header exactly as the server wrote it, because PrepareResume sends it back in If-Range for
// comparison.
CStringA CHttpFileObject::LastModified() const {
    char text[128] = {};
    DWORD size = sizeof(text) - 1;
    if (!m_request || !HttpQueryInfoA(m_request, HTTP_QUERY_LAST_MODIFIED, text, &size, nullptr)) return CStringA();
    return text;
}

CStringA CHttpFileObject::SourceStamp() const {
    SYSTEMTIME time = {};
    DWORD size = sizeof(time);
    // Stays zero when the server names no date, and the stamp is then formed from that.
    FILETIME modified = {};
    if (m_request &&
        HttpQueryInfoA(m_request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &time, &size, nullptr))
        SystemTimeToFileTime(&time, &modified);
    return FormatResumeStamp(modified);
}

// Asks for the bytes from offset on; 1000 sends "Range: bytes=1000-". Without a Last-Modified date
// it returns false and leaves the request already sent in place. True means only that the rest was
// asked for: whether it came, or whether the send failed, shows in the status OnStartTransfer
// reads. The date has to be fetched before OpenRequest, which closes the request holding it.
bool CHttpFileObject::PrepareResume(LONG offset) {
    // Only the rest of the same file: the server sends it all again when it changed.
    const CStringA lastModified = LastModified();
    if (lastModified.IsEmpty()) return false;
    CStringA headers;
    headers.Format("Range: bytes=%ld-\r\nIf-Range: %s\r\n", offset, lastModified.GetString());
    if (OpenRequest()) SendWithProxyAuth(headers);
    m_rangeRequested = true;
    return true;
}

bool CHttpFileObject::SeekSource(LONG /*offset*/) {
    // A partial answer starts where the destination ends.
    return m_rangeRequested;
}

// Returns the bytes read, 0 at the end of the answer and -1 on failure.
int CHttpFileObject::ReadSource(void* buffer, UINT size) {
    DWORD read = 0;
    if (!m_request || !InternetReadFile(m_request, buffer, size, &read)) return -1;
    return static_cast<int>(read);
}

void CHttpFileObject::ReleaseSource() {
    // Closed from the innermost handle outwards, since each was opened from the next.
    CloseInternetHandle(m_request);
    CloseInternetHandle(m_connection);
    CloseInternetHandle(m_session);
}

// Judges the answer, then copies. Both error exits post WM_AU_ERROR, abandon the destination and
// return before PostComplete. A whole answer restarts a destination that already holds bytes, with
// one exception: if no rest was asked for and the offset equals the length, as with 500 of 500
// bytes, the destination is kept.
void CHttpFileObject::OnStartTransfer(int tag) {
    m_lastStep = 0;
    const DWORD status = StatusCode();
    // Remembered before m_rangeRequested is narrowed below, because the restart decision needs to
    // know what was asked.
    const bool askedForRest = m_rangeRequested;
    const bool partial = status == HTTP_STATUS_PARTIAL_CONTENT && askedForRest;
    m_rangeRequested = partial;
    // A 206 that nobody asked for is refused too, as its starting point is unknown.
    if (status != HTTP_STATUS_OK && !partial) {
        AU_TRACE(".... catch error... ERROR_DOWNLOADFILE4... httpfile status(%d)\n", static_cast<int>(status));
        PostToOwner(WM_AU_ERROR, kErrHttpStatus, 0);
        AbandonDestination();
        return;
    }
    const LONG length = GetLength();
    // Subtracting instead of adding avoids overflow: offset 2000000000 with 200000000 to come
    // would pass LONG_MAX.
    if (length < 0 || (partial && length > LONG_MAX - m_resumeOffset)) {
        AU_TRACE(".... catch error... ERROR_DOWNLOADFILE5\n");
        PostToOwner(WM_AU_ERROR, kErrHttpLength, 0);
        AbandonDestination();
        return;
    }
    // A whole file where the rest was asked for: the file changed, or the server
    // cannot send parts. Either way the transfer starts over.
    if (!partial && m_resumeOffset > 0 && (askedForRest || m_resumeOffset != length)) RestartDestination();
    // A partial answer's length covers only the rest: offset 1000 and length 500 make a total of
    // 1500.
    const LONG total = partial ? m_resumeOffset + length : length;
    m_stepCount = GetProgressSteps(total);
    CopyData(total);
    m_rangeRequested = false;
    AU_TRACE(".... Download Complete\n");
    PostComplete(tag);
}

void CHttpFileObject::OnDownloadStart() { AU_TRACE("CHttpFileObject::Download\n"); }

void CHttpFileObject::OnDownloadWithoutSource() { AU_TRACE(".... no m_pHttpFile  FAILED\n"); }

void CHttpFileObject::OnDestinationNotOpened() { AU_TRACE(".... catch error... ERROR_DOWNLOADFILE6\n"); }

// Each failure has its own code here, whereas the FTP object reports one for all three.
int CHttpFileObject::NoDestinationError() const { return kErrHttpNoDestination; }
int CHttpFileObject::CopyError() const { return kErrHttpCopy; }
int CHttpFileObject::DestinationError() const { return kErrHttpCannotOpenDestination; }
