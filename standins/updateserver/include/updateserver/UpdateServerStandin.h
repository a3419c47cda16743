// The update server stand-in: an HTTP and an FTP server on 127.0.0.1, each on a free
// port, serving the files of one folder. It runs on threads of the test process, so
// a test starts it, fills the folder, injects faults and reads what clients asked,
// all in one place; nothing of the machine outside the process is involved.
//
// HTTP: GET and HEAD, one request per connection ("Connection: close"). Answers carry
// Content-Length, Last-Modified (the file's last-write time) and Accept-Ranges; a
// Range "bytes=N-" or "bytes=N-M" gets 206 with Content-Range (416 past the end),
// unless If-Range names another date than the file's, which gets the whole file. A
// request with an absolute URL ("GET http://host/path") is answered as a proxy would,
// from the same folder; a proxy login can be required (407, Basic).
//
// FTP: USER, PASS, SYST, PWD, CWD, CDUP, TYPE, PORT (active), PASV, LIST, NLST,
// SIZE, MDTM, REST, RETR, FEAT, OPTS, NOOP, ABOR, QUIT. LIST lines are in the Unix
// "ls -l" form.
//
// Paths are URL paths below the folder ("/pub/a.zip"); ".." never leaves it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace updserver {

// What goes wrong when a path is fetched. Faults apply to HTTP GET and FTP RETR of
// the path, for the first `times` fetches (0 = every fetch).
struct Fault {
    int status = 0;               // HTTP: answer with this status and a small page instead
    int64_t dropAfter = -1;       // send this many body bytes, then close the connection
    int64_t declaredLength = -1;  // HTTP: announce this Content-Length instead of the real one
    bool noLength = false;        // HTTP: no Content-Length; the body ends when the connection closes
    bool ignoreRange = false;     // HTTP: answer 200 with the whole file even to a Range
    DWORD delayPerKbMs = 0;       // wait this long before each kilobyte of the body
    int times = 0;
};

// One request as the server saw it.
struct Request {
    std::string method;      // "GET", "HEAD"
    std::string path;        // URL path, query removed
    bool viaProxy = false;   // the request line held an absolute URL
    std::string range;       // Range header, "" when absent
    std::string ifRange;
    std::string proxyAuthorization;
    std::string userAgent;
    int status = 0;          // what was answered
};

class UpdateServer {
public:
    // Serves the files below folder (which the test creates and fills).
    explicit UpdateServer(const std::wstring& folder);
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // Opens both listeners on free ports. False when the sockets cannot be opened.
    bool Start();
    // Closes every listener and connection and waits for their threads.
    void Stop();

    uint16_t HttpPort() const;
    uint16_t FtpPort() const;
    // "http://127.0.0.1:<port>" + path, "ftp://127.0.0.1:<port>" + path.
    std::string HttpUrl(const std::string& path) const;
    std::string FtpUrl(const std::string& path) const;

    void SetFault(const std::string& path, const Fault& fault);
    void ClearFaults();
    // Proxy requests must then carry this Basic login; "" turns the check off.
    void RequireProxyLogin(const std::string& user, const std::string& password);

    std::vector<Request> Requests() const;
    // FTP commands in the order they arrived ("RETR a.zip"; PASS is logged without
    // its value).
    std::vector<std::string> FtpCommands() const;
    void ClearLog();

    // Writes a file below the folder (folders created), and sets its last-write time
    // when lastWrite is given.
    void PutFile(const std::string& path, const std::string& content, const FILETIME* lastWrite = nullptr);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace updserver
