/*
 * Takes a URL apart from left to right: the scheme picks a table row, which supplies the service,
 * the default port and whether a server is required. What follows is cut into login, server, port
 * and object. The result is meaningful only when SplitUrl returns true, because a bad port or an
 * empty server is noticed after parts has been partly filled.
 */
#include "framework/transfer/UrlParts.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Scheme {
    const char* name;
    int service;
    WORD defaultPort;
    bool hierarchical;  // written with "//" and a server
};

const Scheme kSchemes[] = {
    {"http", kServiceHttp, 80, true},       {"https", kServiceHttps, 443, true},
    {"ftp", kServiceFtp, 21, true},         {"file", kServiceFile, 0, false},
    {"gopher", kServiceGopher, 70, true},   {"mailto", kServiceMailto, 0, false},
    {"news", kServiceNews, 0, false},       {"nntp", kServiceNntp, 119, true},
    {"telnet", kServiceTelnet, 23, true},   {"wais", kServiceWais, 210, true},
};

}  // namespace

bool SplitUrl(const char* url, CUrlParts& parts) {
    if (!url) return false;
    const char* colon = strchr(url, ':');
    if (!colon || colon == url) return false;
    // The text before the first colon must be a known scheme, so "localhost:80/x" is refused.
    const CStringA scheme(url, static_cast<int>(colon - url));
    const Scheme* found = nullptr;
    for (const Scheme& s : kSchemes)
        if (scheme.CompareNoCase(s.name) == 0) found = &s;
    if (!found) return false;
    // Clears what an earlier URL left; a failure before this point leaves parts untouched.
    parts = CUrlParts();
    parts.service = found->service;
    parts.port = found->defaultPort;
    const char* rest = colon + 1;
    if (strncmp(rest, "//", 2) != 0) {
        // "http:abc" fails here, while "news:abc" succeeds with object "abc" and no server.
        if (found->hierarchical) return false;
        parts.object = rest;
        return true;
    }
    rest += 2;
    const size_t authorityLength = strcspn(rest, "/?#");
    CStringA authority(rest, static_cast<int>(authorityLength));
    parts.object = rest + authorityLength;
    if (parts.object.IsEmpty() || parts.object[0] != '/') parts.object = "/" + parts.object;
    // The last "@" ends the login, so a password may contain one.
    const int at = authority.ReverseFind('@');
    if (at >= 0) authority = authority.Mid(at + 1);
    int portColon = authority.ReverseFind(':');
    // "[::1]" has no port, but "[::1]:8080" does, since its last colon follows the bracket.
    if (portColon >= 0 && authority.Find(']', portColon) >= 0) portColon = -1;  // inside [IPv6]
    if (portColon >= 0) {
        const CStringA portText = authority.Mid(portColon + 1);
        char* end = nullptr;
        const long port = strtol(portText, &end, 10);
        // Refuses "host:", "host:80x", 0 and values that would not fit a WORD.
        if (portText.IsEmpty() || *end || port <= 0 || port > 65535) return false;
        parts.port = static_cast<WORD>(port);
        authority = authority.Left(portColon);
    }
    parts.server = authority;
    return !found->hierarchical || !parts.server.IsEmpty();
}
