#include "tray/SystemTray.h"

#include <algorithm>

#include "classlib/App.h"

namespace {

// The record with balloon fields and the item GUID: the size every system from
// Windows XP on accepts (952 bytes in the 32-bit build).
constexpr DWORD kIconDataSize = NOTIFYICONDATAW_V3_SIZE;
#ifndef _WIN64
static_assert(kIconDataSize == 952, "the wide notify-icon record with balloon fields");
#endif

constexpr UINT kCreationBalloonTimeoutMs = 10000;
constexpr LPCWSTR kTip = L"Tapdeck";

// Copies at most maxChars characters and the terminator into a fixed field.
template <size_t N>
void CopyField(wchar_t (&field)[N], LPCWSTR text, int maxChars) {
    static_assert(N > 0, "a field has room for its terminator");
    const size_t limit = std::min(static_cast<size_t>(maxChars), N - 1);
    const size_t length = text ? wcsnlen(text, limit) : 0;
    wmemcpy(field, text ? text : L"", length);
    field[length] = L'\0';
}

OSVERSIONINFOW SystemVersion() {
    OSVERSIONINFOW version = {sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&version)) version = OSVERSIONINFOW{};
#pragma GCC diagnostic pop
    return version;
}

// The notification area came with major version 4; balloons with the NT family's 5.
bool SystemHasNotificationArea() { return SystemVersion().dwMajorVersion >= 4; }

bool SystemShowsBalloons() {
    const OSVERSIONINFOW version = SystemVersion();
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 4;
}

}  // namespace

CSystemTray::CSystemTray()
    : m_iconData{},
      m_taskbarCreatedMessage(RegisterWindowMessageW(L"TaskbarCreated")),
      m_forwardedMessages{
          RegisterWindowMessageW(L"Ostrel, Inc. PalmoUI IPC"),
          RegisterWindowMessageW(L"Ostrel, Inc. Tapdeck IPC"),
          RegisterWindowMessageW(L"Tapdeck AUTOUPDATE Apps IPC Msg"),
          RegisterWindowMessageW(L"Tapdeck FW Upadte Manager IPC Msg"),
      } {
    m_bBalloonsSupported = SystemShowsBalloons();
}

CSystemTray::~CSystemTray() {
    RemoveIcon();
    DestroyWindow();
}

BOOL CSystemTray::Create(HICON icon) {
    if (!SystemHasNotificationArea()) return FALSE;
    if (!IsWindow() && !CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;

    if (m_bEnabled && !m_bHidden) {
        // Already in the notification area (the taskbar's return re-added it): only the picture may change.
        m_iconData.hIcon = icon;
        m_iconData.uFlags = NIF_ICON;
        NotifyShell(NIM_MODIFY, &m_iconData);
        return TRUE;
    }

    m_iconData = NOTIFYICONDATAW{};
    m_iconData.cbSize = kIconDataSize;
    m_iconData.hWnd = m_hWnd;
    m_iconData.uID = kIconId;
    m_iconData.hIcon = icon;
    m_iconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_iconData.uCallbackMessage = kCallbackMessage;
    CopyField(m_iconData.szTip, kTip, kMaxTipChars);
    if (m_bBalloonsSupported) {
        // An empty text shows no balloon; the rest sets the balloon defaults.
        m_iconData.uFlags |= NIF_INFO;
        m_iconData.szInfo[0] = L'\0';
        CopyField(m_iconData.szInfoTitle, kTip, kMaxBalloonTitleChars);
        m_iconData.uTimeout = kCreationBalloonTimeoutMs;
        m_iconData.dwInfoFlags = NIIF_WARNING;
    }
    m_creationFlags = m_iconData.uFlags;
    return AddIcon();
}

BOOL CSystemTray::AddIcon() {
    m_iconData.uFlags = m_creationFlags;
    const BOOL added = NotifyShell(NIM_ADD, &m_iconData);
    m_iconData.szInfo[0] = L'\0';
    if (added) m_bEnabled = TRUE;
    m_bHidden = m_bRemoved = m_bShowPending = !added;
    return added;
}

BOOL CSystemTray::ShowBalloon(LPCWSTR title, LPCWSTR text, DWORD iconFlags) {
    if (!m_bBalloonsSupported) return FALSE;
    m_iconData.uFlags = NIF_INFO;
    CopyField(m_iconData.szInfo, text, kMaxBalloonTextChars);
    CopyField(m_iconData.szInfoTitle, title, kMaxBalloonTitleChars);
    m_iconData.dwInfoFlags = iconFlags;
    m_iconData.uTimeout = kBalloonTimeoutMs;
    const BOOL shown = NotifyShell(NIM_MODIFY, &m_iconData);
    m_iconData.szInfo[0] = L'\0';
    return shown;
}

BOOL CSystemTray::RemoveIcon() {
    // Whatever happens here, a removed icon must not come back with the taskbar.
    m_bShowPending = FALSE;
    if (!m_bEnabled || m_bRemoved) return FALSE;
    m_iconData.uFlags = 0;
    if (!NotifyShell(NIM_DELETE, &m_iconData)) return FALSE;
    m_bRemoved = m_bHidden = TRUE;
    return TRUE;
}

void CSystemTray::OnTaskbarCreated() {
    // A new shell starts with an empty notification area: the icon that stood there
    // is gone as well as one that was still waiting to be added.
    const bool wasShown = m_bEnabled && !m_bRemoved;
    if (m_bShowPending || wasShown) AddIcon();
}

HWND CSystemTray::GetTargetWnd() const {
    if (m_hTargetWnd) return m_hTargetWnd;
    CWinApp* app = AfxGetApp();
    return (app && app->m_pMainWnd) ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
}

void CSystemTray::OnTrayNotification(WPARAM id, LPARAM event) {
    if (id != kIconId) return;
    const HWND target = GetTargetWnd();
    if (!target) return;
    switch (static_cast<UINT>(event)) {
    case WM_LBUTTONDBLCLK: SetForegroundWindow(target); break;
    case WM_RBUTTONUP: {
        POINT cursor = {};
        GetCursorPos(&cursor);
        ::PostMessageW(target, kTrayMenuMessage, static_cast<WPARAM>(cursor.x), static_cast<LPARAM>(cursor.y));
        break;
    }
    case NIN_BALLOONTIMEOUT:
        if (m_pfnOwnerCallback) m_pfnOwnerCallback(m_pOwnerData, kBalloonResultMessage, 0, 0);
        break;
    case NIN_BALLOONUSERCLICK:
        if (m_pfnOwnerCallback) m_pfnOwnerCallback(m_pOwnerData, kBalloonResultMessage, 1, 0);
        break;
    default: break;
    }
}

bool CSystemTray::IsForwardedMessage(UINT message) const {
    if (message == WM_POWERBROADCAST) return true;
    for (UINT forwarded : m_forwardedMessages)
        if (forwarded && message == forwarded) return true;
    return false;
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallbackMessage) {
        OnTrayNotification(wParam, lParam);
        return 0;
    }
    if (m_taskbarCreatedMessage && message == m_taskbarCreatedMessage) {
        OnTaskbarCreated();
        return 0;
    }
    if (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA && m_bShowPending) AddIcon();
    if (IsForwardedMessage(message) && m_pfnOwnerCallback)
        return m_pfnOwnerCallback(m_pOwnerData, message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSystemTray::OnDestroy() {
    // The shell keeps an icon whose window is gone until the mouse passes over it.
    RemoveIcon();
}
