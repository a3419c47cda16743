// CProxyInfo: which Internet access the HTTP transfer uses for a URL.
//
// Every lookup reads the current user's Internet settings afresh. When they name an
// automatic configuration script, the proxy the script gives for the URL is asked of
// WinHTTP (the script only; no automatic detection). The lookup never fails: when
// nothing usable is found the answer is the system's preconfigured access.
#pragma once

#include <windows.h>

#include "classlib/String.h"

// Access types in the numbering of InternetOpen.
enum ProxyAccessType : DWORD {
    kProxyAccessPreconfigured = 0,
    kProxyAccessDirect = 1,
    kProxyAccessNamedProxy = 3,
};

struct CProxyAnswer {
    DWORD accessType = kProxyAccessPreconfigured;
    CStringA proxyList;
    CStringA bypassList;
};

class CProxyInfo {
public:
    static CProxyInfo* GetInstance();

    // Fills the answer for url; always true.
    bool GetProxyForUrl(const char* url, CProxyAnswer& answer);

    // The access type that the per-connection flags stand for: direct, or a named
    // proxy when a proxy server is set; anything else (automatic detection, no
    // flags) leaves the choice to the system's preconfigured access.
    static DWORD AccessTypeOfFlags(DWORD flags, bool hasProxyServer);

    // The proxy that the automatic configuration script at configUrl gives for url
    // (through WinHTTP); false, with the answer unchanged, when the script cannot be
    // fetched or evaluated.
    static bool QueryAutoProxy(const char* url, const char* configUrl, CProxyAnswer& answer);

private:
    bool QueryIEProxy(const char* url, CProxyAnswer& answer);
};
