// What the HTTP and FTP objects do alike with WinInet handles.
#pragma once

#include <windows.h>

#include "classlib/String.h"

// As <wininet.h> declares it (which cannot be included beside <winhttp.h>).
typedef void* HINTERNET;

// Connect and receive time-outs of every session, and its connect retries.
constexpr DWORD kTransferTimeoutMs = 10000;
constexpr DWORD kTransferConnectRetries = 3;

void SetSessionOptions(HINTERNET session);
void CloseInternetHandle(HINTERNET& handle);
// What Open is given: the source and the logins (kept in memory only, never written).
struct CTransferLogin {
    CStringA url;
    CStringA proxyUserName, proxyPassword;
    CStringA userName, password;

    void Set(const char* sourceUrl, const char* proxyUser, const char* proxyPass, const char* user,
             const char* pass) {
        url = sourceUrl ? sourceUrl : "";
        proxyUserName = proxyUser ? proxyUser : "";
        proxyPassword = proxyPass ? proxyPass : "";
        userName = user ? user : "";
        password = pass ? pass : "";
    }
};

// WinInet takes no text as "none"; an empty one would be sent.
inline const char* TextOrNull(const CStringA& text) { return text.IsEmpty() ? nullptr : text.GetString(); }
