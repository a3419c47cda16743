// The Internet-settings side of CProxyInfo (WinInet; WinHTTP lives in AutoProxy.cpp,
// as the two headers cannot share a source file).
#include "framework/proxy/ProxyInfo.h"

#include <wininet.h>

CProxyInfo* CProxyInfo::GetInstance() {
    static CProxyInfo instance;
    return &instance;
}

bool CProxyInfo::GetProxyForUrl(const char* url, CProxyAnswer& answer) { return QueryIEProxy(url, answer); }

DWORD CProxyInfo::AccessTypeOfFlags(DWORD flags, bool hasProxyServer) {
    // The flags' values 1 (direct) and 3 (direct and proxy) are the access types of the
    // same numbers; some systems report a manual proxy as the proxy bit alone.
    if (flags == PROXY_TYPE_DIRECT) return kProxyAccessDirect;
    if ((flags == (PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY) || flags == PROXY_TYPE_PROXY) && hasProxyServer)
        return kProxyAccessNamedProxy;
    return kProxyAccessPreconfigured;
}

bool CProxyInfo::QueryIEProxy(const char* url, CProxyAnswer& answer) {
    answer.accessType = kProxyAccessPreconfigured;
    INTERNET_PER_CONN_OPTIONA options[5] = {};
    options[0].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
    options[1].dwOption = INTERNET_PER_CONN_AUTODISCOVERY_FLAGS;
    options[2].dwOption = INTERNET_PER_CONN_FLAGS;
    options[3].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    options[4].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    INTERNET_PER_CONN_OPTION_LISTA list = {};
    list.dwSize = sizeof(list);
    list.pszConnection = nullptr;  // the default connection
    list.dwOptionCount = 5;
    list.pOptions = options;
    DWORD size = sizeof(list);
    if (!InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) return true;

    const char* configUrl = options[0].Value.pszValue;
    const char* bypass = options[3].Value.pszValue;
    const char* server = options[4].Value.pszValue;
    if (configUrl && *configUrl) {
        QueryAutoProxy(url, configUrl, answer);
    } else {
        answer.accessType = AccessTypeOfFlags(options[2].Value.dwValue, server && *server);
        answer.proxyList = server ? server : "";
        answer.bypassList = bypass ? bypass : "";
    }
    for (int i : {0, 3, 4})
        if (options[i].Value.pszValue) GlobalFree(options[i].Value.pszValue);
    return true;
}
