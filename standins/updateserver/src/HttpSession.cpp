// One HTTP connection of the update server stand-in: one request, one answer.
#include <algorithm>
#include <cstdlib>

#include "ServerState.h"  // first: winsock2.h before windows.h
#include "ServerFiles.h"

namespace updserver {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    return text;
}

// Three bytes become four digits of 6 bits each, with '=' where the input ran out: "a:b" gives
// "YTpi" and "a:" gives "YTo=". The casts to unsigned char keep bytes above 0x7F from spreading
// their sign bit over the other digits.
std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b0 = static_cast<unsigned char>(bytes[i]);
        const uint32_t b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const uint32_t b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        const uint32_t n = (b0 << 16) | (b1 << 8) | b2;
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// The target stays as the client sent it, while logged.path loses the host and the query.
struct ParsedRequest {
    Request logged;
    std::string target;
};

// False only when the request line lacks its two blanks. Header lines without a colon are skipped,
// and of a repeated header the last value counts.
bool ParseRequest(const std::string& head, ParsedRequest& parsed) {
    const size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstBlank = requestLine.find(' ');
    const size_t secondBlank = requestLine.find(' ', firstBlank + 1);
    if (firstBlank == std::string::npos || secondBlank == std::string::npos) return false;
    Request& r = parsed.logged;
    r.method = requestLine.substr(0, firstBlank);
    parsed.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    std::string path = parsed.target;
    const std::string lowered = Lower(path);
    if (lowered.compare(0, 7, "http://") == 0 || lowered.compare(0, 8, "https://") == 0) {
        r.viaProxy = true;
        const size_t hostStart = path.find("//") + 2;
        const size_t pathStart = path.find('/', hostStart);
        path = pathStart == std::string::npos ? "/" : path.substr(pathStart);
    }
    r.path = path.substr(0, path.find('?'));

    size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (position < head.size()) {
        size_t end = head.find("\r\n", position);
        if (end == std::string::npos) end = head.size();
        const std::string line = head.substr(position, end - position);
        position = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = Lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        // A value of blanks only becomes empty, since erasing npos characters removes them all.
        value.erase(0, value.find_first_not_of(" \t"));
        if (name == "range") r.range = value;
        else if (name == "if-range") r.ifRange = value;
        else if (name == "proxy-authorization") r.proxyAuthorization = value;
        else if (name == "user-agent") r.userAgent = value;
    }
    return true;
}

// "bytes=N-" or "bytes=N-M" within total; false for anything else.
bool ParseRange(const std::string& range, uint64_t total, uint64_t& first, uint64_t& last) {
    // A suffix range such as "bytes=-500" and a list of ranges are refused here, and the caller
    // then answers 200 with the whole file.
    if (range.compare(0, 6, "bytes=") != 0) return false;
    const std::string spec = range.substr(6);
    const size_t dash = spec.find('-');
    if (dash == std::string::npos || dash == 0 || spec.find(',') != std::string::npos) return false;
    first = strtoull(spec.substr(0, dash).c_str(), nullptr, 10);
    const std::string lastText = spec.substr(dash + 1);
    last = lastText.empty() ? total - 1 : strtoull(lastText.c_str(), nullptr, 10);
    // A range reaching past the end is cut to it: 900-2000 of 1000 bytes becomes 900-999. For an
    // empty file total - 1 wraps to the largest number, so the caller must compare first with the
    // size before it uses last.
    if (last >= total) last = total - 1;
    return true;
}

// Each line in extraHeaders must bring its own "\r\n". Without the body, as for HEAD,
// Content-Length still gives the length the page would have.
void SendPage(const StopFlag& stop, SOCKET s, int status, const char* reason, const std::string& extraHeaders, bool withBody) {
    const std::string body = "<html><body><h1>" + std::to_string(status) + " " + reason + "</h1></body></html>\n";
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" +
                         "Content-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
                         extraHeaders + "Connection: close\r\n\r\n";
    if (withBody) answer += body;
    SendText(s, answer, stop);
}

// A fault may ask for any status; one not in this list, such as 502, goes out with the plain word
// "Status". The 405 answer brings its own reason text.
const char* ReasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Sends bytes [first, first + count) of the file, as the fault allows. False when the
// body was cut short on purpose or the client went away.
bool SendBody(UpdateServer::State& state, SOCKET s, const std::wstring& path, uint64_t first, uint64_t count,
              const Fault& fault) {
    uint64_t sent = 0;
    while (sent < count) {
        // The limit counts body bytes sent, so for a range it starts at first. With dropAfter 1500
        // and a count of 4000, 1024 and then 476 bytes go out before this returns false. A limit
        // equal to count cuts nothing, because the loop ends first.
        if (fault.dropAfter >= 0 && sent >= static_cast<uint64_t>(fault.dropAfter)) return false;
        if (fault.delayPerKbMs && !state.Pause(fault.delayPerKbMs)) return false;
        uint64_t chunk = std::min<uint64_t>(1024, count - sent);
        if (fault.dropAfter >= 0) chunk = std::min<uint64_t>(chunk, static_cast<uint64_t>(fault.dropAfter) - sent);
        const std::string bytes = ReadPart(path, first + sent, static_cast<size_t>(chunk));
        // A read that yields nothing, as when the file has become shorter since its size was
        // taken, must end the loop, as sent would no longer grow.
        if (bytes.empty() || !SendText(s, bytes, state.stopping)) return false;
        sent += bytes.size();
    }
    return true;
}

}  // namespace

// Answers one request and closes the socket on every path. The checks run in a fixed order: proxy
// login, injected status, method, file, range; the first that fails decides the answer.
void ServeHttp(UpdateServer::State& state, SOCKET s) {
    SocketReader reader(s, state.stopping);
    std::string head;
    ParsedRequest parsed;
    // Without a complete, readable head there is nothing to answer or log, so the connection is
    // just closed.
    if (!reader.ReadUntil("\r\n\r\n", head, 65536) || !ParseRequest(head, parsed)) {
        CloseAbruptly(s);
        return;
    }
    Request& request = parsed.logged;
    // HEAD takes the same path as GET, with the same status and headers for the file, and only the
    // body is left out.
    const bool withBody = request.method != "HEAD";
    // Logged before the answer goes out: a client that has read its answer finds its
    // request in the log, so a test that clears the log after a call clears that call's
    // requests too.
    auto finish = [&](int status) {
        request.status = status;
        state.Log(request);
    };

    std::string user, password;
    {
        // The login can be changed by another thread while requests are served, so both strings
        // are copied together under the lock, which is released before anything is sent.
        std::lock_guard<std::mutex> guard(state.lock);
        user = state.proxyUser;
        password = state.proxyPassword;
    }
    // The header is compared as a whole with the one expected text, so the word "Basic" must have
    // this spelling and a single blank after it. Direct requests are not asked for a login.
    if (request.viaProxy && !user.empty() && request.proxyAuthorization != "Basic " + Base64(user + ":" + password)) {
        finish(407);
        SendPage(state.stopping, s, 407, ReasonOf(407), "Proxy-Authenticate: Basic realm=\"update proxy\"\r\n", withBody);
        CloseGracefully(s);
        return;
    }

    Fault fault;
    // Taken after the login check, so a request answered with 407 uses up none of a fault's times.
    // HEAD does not reach TakeFault at all.
    const bool faulty = request.method == "GET" && state.TakeFault(request.path, fault);
    std::wstring filePath;
    const FileFacts facts = MapUrlPath(state.folder, request.path, filePath) ? GetFacts(filePath) : FileFacts();
    // Comes before the check for the file, so a path without a file can still answer with an
    // injected status such as 503.
    if (faulty && fault.status) {
        finish(fault.status);
        SendPage(state.stopping, s, fault.status, ReasonOf(fault.status), "", withBody);
        CloseGracefully(s);
        return;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        finish(405);
        SendPage(state.stopping, s, 405, "Method Not Allowed", "", true);
        CloseGracefully(s);
        return;
    }
    if (!facts.exists || facts.folder) {
        finish(404);
        SendPage(state.stopping, s, 404, ReasonOf(404), "", withBody);
        CloseGracefully(s);
        return;
    }

    const std::string lastModified = HttpDate(facts.lastWrite);
    uint64_t first = 0, last = facts.size ? facts.size - 1 : 0;
    int status = 200;
    // If-Range is compared as text with the Last-Modified value sent below, so a client must give
    // that date back unchanged. An entity tag or the same time in another form gets the whole
    // file.
    const bool rangeApplies = !request.range.empty() && !(faulty && fault.ignoreRange) &&
                              (request.ifRange.empty() || request.ifRange == lastModified);
    if (rangeApplies && ParseRange(request.range, facts.size, first, last)) {
        // For an empty file this holds for every range that parses, so 206 is only ever answered
        // for a file with content.
        if (first >= facts.size) {
            finish(416);
            SendPage(state.stopping, s, 416, ReasonOf(416), "Content-Range: bytes */" + std::to_string(facts.size) + "\r\n",
                     withBody);
            CloseGracefully(s);
            return;
        }
        status = 206;
    } else {
        first = 0;
        last = facts.size ? facts.size - 1 : 0;
    }
    // Both ends are included: 100-199 is 100 bytes. An empty file has first and last both 0, which
    // would count as 1, so it is treated apart.
    const uint64_t count = facts.size ? last - first + 1 : 0;
    std::string headers = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n" +
                          "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\n" +
                          "Last-Modified: " + lastModified + "\r\n";
    if (status == 206)
        headers += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                   std::to_string(facts.size) + "\r\n";
    // noLength wins over declaredLength when a fault sets both.
    if (!(faulty && fault.noLength)) {
        // Only the announced number changes; the body still has count bytes. A file of 1000 bytes
        // declared as 2000 sends 1000 and then closes, which the client sees as a body cut short.
        const uint64_t announced = faulty && fault.declaredLength >= 0 ? static_cast<uint64_t>(fault.declaredLength)
                                                                       : count;
        headers += "Content-Length: " + std::to_string(announced) + "\r\n";
    }
    headers += "Connection: close\r\n\r\n";
    finish(status);
    if (!SendText(s, headers, state.stopping)) {
        CloseAbruptly(s);
        return;
    }
    // A dropped body ends with an orderly close, the case a client can take for a
    // complete but short file.
    if (withBody) SendBody(state, s, filePath, first, count, faulty ? fault : Fault());
    CloseGracefully(s);
}

}  // namespace updserver
