/*
 * Lets a start go on only when no other instance holds the named mutex. InitInstance creates the
 * mutex under the name that GetInstanceName builds for the scope; if it exists already, the
 * top-level windows are probed and the one that answers is raised. Nobody waits on the mutex: its
 * existence is the mark, so the handle stays open until the destructor.
 */
#include "app/SingleInstanceApp.h"

#include <lmcons.h>

namespace {
constexpr UINT kProbeTimeoutMs = 200;
constexpr DWORD kUserTextChars = 64;
}  // namespace

CSIWinApp::CSIWinApp(LPCWSTR instanceName, LPCWSTR probeMessageName, LPCWSTR appName)
    : CXmlWinApp(appName), m_strInstanceName(instanceName), m_probeMessage(RegisterWindowMessageW(probeMessageName)) {}

CSIWinApp::~CSIWinApp() {
    if (m_hMutex) CloseHandle(m_hMutex);
}

// When a lookup for scope 2 or 3 fails, the name stays bare.
CString CSIWinApp::GetInstanceName(int scope) const {
    CString name = m_strInstanceName;
    switch (scope) {
    case 1: {
        wchar_t desktop[256] = {};
        DWORD needed = 0;
        // The size is in bytes; holding back 2 keeps the last character zero.
        if (GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop, sizeof(desktop) - 2,
                                      &needed))
            name += CString(L"-") + desktop;
        else
            name += L"-Win9x";
        break;
    }
    case 2: {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) break;
        TOKEN_STATISTICS statistics = {};
        DWORD length = 0;
        // The id is the logon session's, shared by its processes. High part 0 and low part 0x1a2b
        // give "-0000000000001a2b".
        if (GetTokenInformation(token, TokenStatistics, &statistics, sizeof(statistics), &length))
            name.AppendFormat(L"-%08x%08x", static_cast<unsigned>(statistics.AuthenticationId.HighPart),
                              static_cast<unsigned>(statistics.AuthenticationId.LowPart));
        CloseHandle(token);
        break;
    }
    case 3: {
        wchar_t domain[kUserTextChars] = {};
        ExpandEnvironmentStringsW(L"%USERDOMAIN%", domain, kUserTextChars);
        wchar_t user[kUserTextChars] = {};
        DWORD userChars = kUserTextChars;
        if (GetUserNameW(user, &userChars)) name.AppendFormat(L"-%s-%s", domain, user);
        break;
    }
    default: break;
    }
    return name;
}

BOOL CALLBACK FindPreviousInstanceProc(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<PreviousInstanceSearch*>(param);
    DWORD_PTR answer = 0;
    // A window that ignores the probe usually returns 0, so only the probe's own id counts as an
    // answer.
    if (SendMessageTimeoutW(window, search->probeMessage, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kProbeTimeoutMs,
                            &answer) &&
        answer == search->probeMessage) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CSIWinApp::InitInstance() {
    m_hMutex = CreateMutexW(nullptr, FALSE, GetInstanceName(m_nScope));
    // CreateMutexW returns a valid handle for an existing mutex too; only the last error tells the
    // two apart.
    const DWORD error = GetLastError();
    // Access denied means that the mutex exists but this account may not open it.
    if (!m_hMutex || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        PreviousInstanceSearch search{m_probeMessage, nullptr};
        EnumWindows(&FindPreviousInstanceProc, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            SetForegroundWindow(search.found);
            if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
        }
        // The start ends even when no window answered the probe.
        return FALSE;
    }
    return CXmlWinApp::InitInstance();
}
