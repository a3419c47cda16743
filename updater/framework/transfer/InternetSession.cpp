/*
 * Applies the shared time-outs and retry count to a WinInet session and closes handles.
 */
#include <windows.h>

#include <wininet.h>

#include "framework/transfer/InternetSession.h"

void SetSessionOptions(HINTERNET session) {
    DWORD timeout = kTransferTimeoutMs;
    DWORD retries = kTransferConnectRetries;
    InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionA(session, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionA(session, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof(retries));
}

// The caller's variable is nulled through the reference, so a second call on the same handle does
// nothing.
void CloseInternetHandle(HINTERNET& handle) {
    if (handle) InternetCloseHandle(handle);
    handle = nullptr;
}
