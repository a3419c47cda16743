// The automatic-configuration side of CProxyInfo (WinHTTP).
#include <windows.h>

#include <winhttp.h>

#include "framework/proxy/ProxyInfo.h"

namespace {

// Owns one WinHTTP session handle for a scope, so the early returns of QueryAutoProxy close it
// too. Copying is deleted because two owners would close the same handle twice.
class CHttpSession {
public:
    CHttpSession() : m_handle(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                          WINHTTP_NO_PROXY_BYPASS, 0)) {}
    ~CHttpSession() {
        if (m_handle) WinHttpCloseHandle(m_handle);
    }
    CHttpSession(const CHttpSession&) = delete;
    CHttpSession& operator=(const CHttpSession&) = delete;
    HINTERNET Get() const { return m_handle; }

private:
    HINTERNET m_handle;
};

}  // namespace

bool CProxyInfo::QueryAutoProxy(const char* url, const char* configUrl, CProxyAnswer& answer) {
    CHttpSession session;
    if (!session.Get()) return false;
    const CString wideConfigUrl(configUrl);
    const CString wideUrl(url);
    WINHTTP_AUTOPROXY_OPTIONS options = {};
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    // The options hold a bare pointer into wideConfigUrl, so that string has to outlive the query
    // call.
    options.lpszAutoConfigUrl = wideConfigUrl;
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info = {};
    if (!WinHttpGetProxyForUrl(session.Get(), wideUrl, &options, &info)) return false;
    // WinHTTP numbers no proxy 1 and a named proxy 3, as ProxyAccessType does, so the value needs
    // no mapping.
    answer.accessType = info.dwAccessType;
    answer.proxyList = info.lpszProxy ? CStringA(info.lpszProxy) : CStringA();
    answer.bypassList = info.lpszProxyBypass ? CStringA(info.lpszProxyBypass) : CStringA();
    // The caller owns both strings WinHTTP returned; they are freed after the copies above were
    // made.
    if (info.lpszProxy) GlobalFree(info.lpszProxy);
    if (info.lpszProxyBypass) GlobalFree(info.lpszProxyBypass);
    return true;
}
