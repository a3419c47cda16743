/*
 * Fetches one address over HTTP through WinINet into memory, up to kMaxBannerBytes. Session,
 * connection and request are opened in that order, the status must be 200, and the presence of a
 * content length then selects the reading loop. The cancel flag is polled between the blocking
 * calls, so a cancellation takes effect once the current call returns. A false result leaves the
 * buffer empty, and true means at least one byte arrived.
 */
#include "framework/banner/BannerDownload.h"

#include <wininet.h>

namespace wizet {

namespace {

const char kFileHeaders[] =
    "Accept: image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/x-ms-application, application/x-ms-xbap, application/vnd.ms-xpsdocument, "
    "application/xaml+xml, application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0; Mozilla/4.0 (compatible; MSIE 6.0; "
    "Windows NT 5.1; SV1) ; .NET CLR 2.0.50727; .NET CLR 3.0.4506.2152; .NET CLR 3.5.30729)";

// A further availability query that finds nothing this many times ends a read
// without a known length.
constexpr int kEmptyPollsAllowed = 10;

// Owns one WinINet handle. Copying is barred because two owners would close it twice. Locals are
// destroyed in reverse order, so the request closes before its connection and the connection
// before the session.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle) : m_handle(handle) {}
    ~InternetHandle() {
        if (m_handle) ::InternetCloseHandle(m_handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    operator HINTERNET() const { return m_handle; }

private:
    HINTERNET m_handle;
};

// A null flag means the download cannot be cancelled. Being volatile, the flag is read from memory
// again at each poll.
bool Cancelled(const volatile LONG* cancel) { return cancel && *cancel != 0; }

// A body shorter than announced is accepted: if 1000 bytes were promised and the data ends after
// 600, the result is true with 600 bytes. Only an announced length over the limit, a failed read
// or a cancellation gives false.
bool ReadKnownLength(HINTERNET request, DWORD length, const volatile LONG* cancel, std::vector<BYTE>& bytes) {
    if (length > kMaxBannerBytes) return false;
    bytes.assign(static_cast<size_t>(length) + 2, 0);
    DWORD received = 0;
    while (received < length) {
        DWORD available = 0;
        if (!::InternetQueryDataAvailable(request, &available, 0, 0) || available == 0) break;
        // Keeps the read inside the announced length: with 900 of 1000 bytes received and 300
        // available, only 100 are requested.
        if (available > length - received) available = length - received;
        DWORD read = 0;
        if (!::InternetReadFile(request, bytes.data() + received, available, &read)) return false;
        if (Cancelled(cancel)) return false;
        if (read == 0) break;
        received += read;
    }
    bytes.resize(received);
    return true;
}

bool ReadUnknownLength(HINTERNET request, const volatile LONG* cancel, std::vector<BYTE>& bytes) {
    bytes.clear();
    // Counts over the whole download and is not reset when data arrives. The tenth empty answer
    // ends the loop, and what was read so far is kept.
    int emptyPolls = 0;
    for (;;) {
        DWORD available = 0;
        if (!::InternetQueryDataAvailable(request, &available, 0, 0)) break;
        if (available == 0) {
            // Either the end of the data or a pause of the server.
            if (++emptyPolls >= kEmptyPollsAllowed) break;
            DWORD probe = 0;
            BYTE byte = 0;
            // A one-byte read waits for data or the end, which tells the two cases apart. The byte
            // has then left the stream, so it must be stored or the content would lack it.
            if (!::InternetReadFile(request, &byte, 1, &probe)) return false;
            if (probe == 0) break;  // the end
            if (bytes.size() >= kMaxBannerBytes) return false;
            bytes.push_back(byte);
            continue;
        }
        const size_t at = bytes.size();
        // The first comparison protects the sum, which could wrap where size_t has 32 bits: 16
        // plus 0xFFFFFFF8 would come out as 8 and pass.
        if (available > kMaxBannerBytes || at + available > kMaxBannerBytes) return false;
        bytes.resize(at + available);
        DWORD read = 0;
        if (!::InternetReadFile(request, bytes.data() + at, available, &read)) return false;
        if (Cancelled(cancel)) return false;
        // Drops the part that was not filled: at 4096 with 1000 requested and 600 read, the size
        // becomes 4696.
        bytes.resize(at + read);
        if (read == 0) break;
    }
    return true;
}

}  // namespace

bool DownloadBannerUrl(const CStringA& url, BannerRequestKind kind, const volatile LONG* cancel,
                       std::vector<BYTE>& bytes) {
    bytes.clear();
    const bool isFile = kind == BannerRequestKind::file;
    InternetHandle session(::InternetOpenA(isFile ? "DownloadFile" : "DownloadPage", INTERNET_OPEN_TYPE_DIRECT,
                                           nullptr, nullptr, 0));
    if (!session || Cancelled(cancel)) return false;

    char host[256] = {}, user[128] = {}, password[128] = {}, path[2084] = {}, extra[1024] = {};
    URL_COMPONENTSA parts = {sizeof(parts)};
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof(host);
    parts.lpszUserName = user;
    parts.dwUserNameLength = sizeof(user);
    parts.lpszPassword = password;
    parts.dwPasswordLength = sizeof(password);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof(path);
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof(extra);
    if (!::InternetCrackUrlA(url, 0, 0, &parts)) return false;
    // Cracking splits the address at the query, so both parts are joined again for the request.
    // Each may fit its own buffer while the sum is too long, hence the check on the whole.
    const CStringA object = CStringA(path) + extra;
    if (object.GetLength() > 2083) return false;

    // The address's own port (80 unless it names another); always plain HTTP.
    const INTERNET_PORT port = parts.nPort ? parts.nPort : INTERNET_DEFAULT_HTTP_PORT;
    InternetHandle connection(
        ::InternetConnectA(session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection || Cancelled(cancel)) return false;
    InternetHandle request(::HttpOpenRequestA(connection, "GET", object, nullptr, nullptr, nullptr,
                                              INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES, 0));
    if (!request || Cancelled(cancel)) return false;
    const BOOL sent = isFile ? ::HttpSendRequestA(request, kFileHeaders, static_cast<DWORD>(strlen(kFileHeaders)),
                                                  nullptr, 0)
                             : ::HttpSendRequestA(request, nullptr, 0, nullptr, 0);
    if (!sent || Cancelled(cancel)) return false;

    char status[32] = {};
    DWORD statusSize = sizeof(status);
    if (!::HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, status, &statusSize, nullptr) || strcmp(status, "200") != 0)
        return false;

    DWORD length = 0;
    DWORD lengthSize = sizeof(length);
    // Fails when the response carries no Content-Length, as with chunked transfer. A length of 0
    // is known and reads nothing, which the last line turns into false.
    const bool knownLength =
        ::HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &lengthSize, nullptr);
    const bool read = knownLength ? ReadKnownLength(request, length, cancel, bytes)
                                  : ReadUnknownLength(request, cancel, bytes);
    // A read broken off midway may have left partial data, which must not reach the caller.
    if (!read || Cancelled(cancel)) {
        bytes.clear();
        return false;
    }
    return !bytes.empty();
}

}  // namespace wizet
