// CSystemTray: the manager's icon in the notification area, its only face.
//
// The object owns a hidden pop-up window that receives the shell's callbacks. It
// adds and removes the icon, shows balloons, and turns the shell's events into
// messages for the manager's dialog: a right click posts kTrayMenuMessage (cursor x,
// y) to the target window, a double click brings the target forward, and a balloon
// that times out or is clicked reaches the owner callback as kBalloonResultMessage
// (wParam 0 or 1). Because the dialog is no top-level window once hidden, the tray
// window also forwards the broadcasts the dialog listens to (power events and the
// product's registered messages) to the owner callback.
//
// When the shell restarts ("TaskbarCreated") the icon is added again, as is an icon
// that could not be added before; a removed icon stays removed.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "classlib/Window.h"

class CSystemTray : public CWnd {
public:
    static constexpr UINT kIconId = 129;
    static constexpr UINT kCallbackMessage = 0x83E8;       // WM_APP + 1000, to the tray window
    static constexpr UINT kTrayMenuMessage = 0x812C;       // WM_APP + 300, posted to the target
    static constexpr UINT kBalloonResultMessage = 0x809C;  // WM_APP + 156, to the owner callback
    static constexpr UINT kBalloonTimeoutMs = 30000;
    static constexpr int kMaxBalloonTextChars = 255;
    static constexpr int kMaxBalloonTitleChars = 63;
    static constexpr int kMaxTipChars = 127;

    // How events and forwarded messages reach the owner; the result goes back to the sender.
    using OwnerCallback = LRESULT (*)(void* userData, UINT message, WPARAM wParam, LPARAM lParam);

    CSystemTray();
    // Removes the icon and destroys the window.
    ~CSystemTray() override;

    // Makes the window (once) and adds the icon with the tip "Tapdeck". FALSE on
    // systems without a notification area or when the shell refuses the icon: the
    // icon is then pending, added when the taskbar comes back or Create is called
    // again. TRUE at once when the icon already stands.
    BOOL Create(HICON icon);
    // Shows a balloon over the icon; the text is cut to 255 characters, the title to
    // 63. iconFlags: NIIF_NONE, NIIF_INFO, NIIF_WARNING or NIIF_ERROR.
    BOOL ShowBalloon(LPCWSTR title, LPCWSTR text, DWORD iconFlags);
    // Deletes the icon; it is not added again until the next Create.
    BOOL RemoveIcon();

    void SetOwnerCallback(OwnerCallback callback, void* userData) {
        m_pfnOwnerCallback = callback;
        m_pOwnerData = userData;
    }
    // The window that gets the tray menu message and is brought forward; when none
    // is set, the program's main window.
    void SetTargetWnd(HWND target) { m_hTargetWnd = target; }
    HWND GetTargetWnd() const;

    BOOL IsEnabled() const { return m_bEnabled; }
    BOOL IsHidden() const { return m_bHidden; }
    BOOL IsRemoved() const { return m_bRemoved; }
    BOOL IsShowPending() const { return m_bShowPending; }
    BOOL AreBalloonsSupported() const { return m_bBalloonsSupported; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The shell came back: adds the icon again (see above).
    void OnTaskbarCreated();
    void OnTrayNotification(WPARAM id, LPARAM event);

protected:
    // The one place that talks to the shell.
    virtual BOOL NotifyShell(DWORD action, NOTIFYICONDATAW* data) { return Shell_NotifyIconW(action, data); }
    void OnDestroy() override;

private:
    BOOL AddIcon();
    bool IsForwardedMessage(UINT message) const;

    NOTIFYICONDATAW m_iconData;
    BOOL m_bEnabled = FALSE;
    BOOL m_bHidden = TRUE;
    BOOL m_bRemoved = TRUE;
    BOOL m_bShowPending = FALSE;
    UINT m_creationFlags = 0;
    BOOL m_bBalloonsSupported = FALSE;
    OwnerCallback m_pfnOwnerCallback = nullptr;
    void* m_pOwnerData = nullptr;
    HWND m_hTargetWnd = nullptr;

    UINT m_taskbarCreatedMessage;
    UINT m_forwardedMessages[4];
};
