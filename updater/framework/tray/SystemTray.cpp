/*
 * Keeps one icon in the notification area and turns the shell's callbacks into messages for a
 * target window. Create fills m_iconData, and each later shell call reuses that record with its
 * own uFlags. WindowProc sorts what arrives: icon events go to OnTrayNotification, while a shell
 * restart or a changed work area goes to AddAgain. The removed, hidden and pending flags record
 * the outcome of the last add or delete and decide whether the icon is added again.
 */
#include "framework/tray/SystemTray.h"

#include "classlib/App.h"

namespace wizet {

namespace {

// Copies at most capacity - 1 bytes and terminates.
void CopyCut(char* target, size_t capacity, LPCSTR text) {
    // A null text becomes an empty string, so a balloon may come without a title.
    lstrcpynA(target, text ? text : "", static_cast<int>(capacity));
}

bool SystemHasBalloons() {
    OSVERSIONINFOA version = {sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExA(&version)) return false;
#pragma GCC diagnostic pop
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

}  // namespace

CSystemTray::CSystemTray() : m_bBalloonsAvailable(SystemHasBalloons()) {}

CSystemTray::~CSystemTray() {
    // Before DestroyWindow, because without a parent the icon record names this window. In a
    // destructor the virtual NotifyShell is this class's own, so an override in a derived class
    // does not see this call.
    RemoveIcon();
    DestroyWindow();
}

BOOL CSystemTray::Create(CWnd* parent, UINT callbackMessage, LPCSTR tooltip, HICON icon, UINT id, BOOL hidden,
                         LPCSTR balloonText, LPCSTR balloonTitle, DWORD balloonIconFlags, UINT balloonSeconds) {
    m_bTrayAvailable = LOBYTE(LOWORD(::GetVersion())) >= 4;
    if (!m_bTrayAvailable) return FALSE;
    // A retry keeps the window it has. It is a top-level popup because the shell broadcasts
    // TaskbarCreated, and message-only windows get no broadcasts.
    if (!m_hWnd && !CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
    if (!m_nTaskbarCreatedMessage) m_nTaskbarCreatedMessage = ::RegisterWindowMessageW(L"TaskbarCreated");

    m_iconData = {};
    m_iconData.cbSize = kTrayIconDataSize;
    // With a parent the icon's events go straight to that window; this one then hears only the
    // broadcasts.
    m_iconData.hWnd = (parent && parent->m_hWnd) ? parent->m_hWnd : m_hWnd;
    m_iconData.uID = id;
    m_iconData.hIcon = icon;
    m_iconData.uCallbackMessage = callbackMessage;
    m_iconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    CopyCut(m_iconData.szTip, sizeof(m_iconData.szTip), tooltip);
    if (m_bBalloonsAvailable && balloonText) {
        m_iconData.uFlags |= NIF_INFO;
        CopyCut(m_iconData.szInfo, sizeof(m_iconData.szInfo), balloonText);
        CopyCut(m_iconData.szInfoTitle, sizeof(m_iconData.szInfoTitle), balloonTitle);
        m_iconData.uTimeout = balloonSeconds * 1000;
        m_iconData.dwInfoFlags = balloonIconFlags;
    }
    m_bHidden = hidden;
    // Kept apart because ShowBalloon and RemoveIcon overwrite uFlags; AddAgain needs the original
    // set.
    m_nCreationFlags = m_iconData.uFlags;

    BOOL result = TRUE;
    if (!m_bHidden || m_bBalloonsAvailable) {
        result = NotifyShell(NIM_ADD, &m_iconData);
        m_bRemoved = m_bHidden = m_bPending = !result;
    }
    m_iconData.szInfo[0] = '\0';  // later changes must not show the balloon again
    return result;
}

BOOL CSystemTray::ShowBalloon(LPCSTR text, LPCSTR title, DWORD iconFlags, UINT seconds) {
    if (!m_bBalloonsAvailable) return FALSE;
    // NIF_INFO alone makes the shell leave icon, tooltip and callback message as they are.
    m_iconData.uFlags = NIF_INFO;
    CopyCut(m_iconData.szInfo, sizeof(m_iconData.szInfo), text);
    CopyCut(m_iconData.szInfoTitle, sizeof(m_iconData.szInfoTitle), title);
    m_iconData.dwInfoFlags = iconFlags;
    m_iconData.uTimeout = seconds * 1000;
    const BOOL result = NotifyShell(NIM_MODIFY, &m_iconData);
    m_iconData.szInfo[0] = '\0';
    return result;
}

BOOL CSystemTray::RemoveIcon() {
    // Cleared before the early return, or a work area change would bring back an icon that was
    // taken out while pending.
    m_bPending = FALSE;
    if (!m_bTrayAvailable || m_bRemoved) return TRUE;
    m_iconData.uFlags = 0;
    // If the shell refuses, m_bRemoved stays FALSE and the next call tries again.
    if (NotifyShell(NIM_DELETE, &m_iconData)) m_bRemoved = m_bHidden = TRUE;
    return m_bRemoved;
}

void CSystemTray::AddAgain(bool onlyWhenPending) {
    // cbSize is zero until Create has filled the record.
    if (!m_bTrayAvailable || !m_iconData.cbSize) return;
    // After a restart a shown icon qualifies. After a refused add m_bHidden is TRUE, and only
    // m_bPending lets the icon through.
    const bool meantToShow = !m_bHidden && !onlyWhenPending;
    if (!m_bPending && !meantToShow) return;
    m_iconData.uFlags = m_nCreationFlags & ~NIF_INFO;
    const BOOL added = NotifyShell(NIM_ADD, &m_iconData);
    m_bRemoved = m_bHidden = m_bPending = !added;
}

HWND CSystemTray::Target() const {
    if (m_hTarget) return m_hTarget;
    CWinApp* app = AfxGetApp();
    return (app && app->m_pMainWnd) ? app->m_pMainWnd->m_hWnd : nullptr;
}

LRESULT CSystemTray::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
    if (wParam != m_iconData.uID) return 0;
    HWND target = Target();
    if (!target) return 0;
    switch (LOWORD(lParam)) {
    case WM_LBUTTONDBLCLK: {
        ::SetForegroundWindow(target);
        if (!m_bDefaultByPosition) {
            ::SendMessageW(target, WM_COMMAND, m_nDefaultMenuItem, 0);
            break;
        }
        // The menu resource goes by the icon's own id, and its first submenu supplies the
        // commands.
        HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_iconData.uID));
        HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
        if (!popup) {
            if (menu) ::DestroyMenu(menu);
            return 0;
        }
        // Read before the menu is destroyed, since the position means nothing without it.
        const UINT command = ::GetMenuItemID(popup, static_cast<int>(m_nDefaultMenuItem));
        ::DestroyMenu(menu);
        ::SendMessageW(target, WM_COMMAND, command, 0);
        break;
    }
    case NIN_BALLOONTIMEOUT:
        ::SendMessageW(target, m_nBalloonMessage, kBalloonEventCode, 0);
        break;
    case NIN_BALLOONUSERCLICK:
        ::SendMessageW(target, m_nBalloonMessage, kBalloonEventCode, 1);
        break;
    default:  // a right click shows no menu; other events do nothing
        break;
    }
    return 1;
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The test for zero matters before Create: an unset callback message would match WM_NULL.
    if (m_iconData.uCallbackMessage && message == m_iconData.uCallbackMessage)
        return OnTrayNotification(wParam, lParam);
    if (m_nTaskbarCreatedMessage && message == m_nTaskbarCreatedMessage) {
        AddAgain(false);  // the shell restarted: its icons are gone
        return 0;
    }
    if (message == WM_SETTINGCHANGE) {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // Retries only an add the shell refused; an icon already shown is not added twice.
        if (wParam == SPI_SETWORKAREA) AddAgain(true);
        if (wParam == SPI_SETMOUSEBUTTONSWAP) {
            HWND target = Target();
            // Goes out under the icon's callback message, with WM_SETTINGCHANGE where the icon id
            // would be.
            if (target) ::SendMessageW(target, m_iconData.uCallbackMessage, WM_SETTINGCHANGE, SPI_SETMOUSEBUTTONSWAP);
        }
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace wizet
