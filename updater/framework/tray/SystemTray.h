// CSystemTray: an update program's one icon in the notification area. A hidden popup
// window of its own receives the shell's callbacks and passes the icon's mouse and
// balloon events to the target window (the dialog); it can also hide a window into
// the notification area (no taskbar button) and bring it back.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "classlib/Window.h"

namespace wizet {

// The icon record of the Windows 2000 shell and later (504 bytes in 32-bit programs).
constexpr DWORD kTrayIconDataSize = NOTIFYICONDATAA_V3_SIZE;
#ifndef _WIN64
static_assert(NOTIFYICONDATAA_V3_SIZE == 504, "the shell's ANSI icon record");
#endif

// The code a balloon event carries in wParam to the balloon message.
constexpr WPARAM kBalloonEventCode = 100;
constexpr int kMaxTooltipBytes = 128;  // with the terminator

class CSystemTray : public CWnd {
public:
    CSystemTray();
    ~CSystemTray() override;

    // Adds the icon (tooltip at most 127 bytes; balloon text 255 and title 63 when
    // given). TRUE when it was added, or when it did not have to be; FALSE on systems
    // before Windows 95's shell, or when the shell refused the icon (it is then kept
    // as removed, hidden and pending: call Create again to retry).
    BOOL Create(CWnd* parent, UINT callbackMessage, LPCSTR tooltip, HICON icon, UINT id, BOOL hidden = FALSE,
                LPCSTR balloonText = nullptr, LPCSTR balloonTitle = nullptr, DWORD balloonIconFlags = NIIF_NONE,
                UINT balloonSeconds = 10);
    // The message the target is sent on balloon events: (kBalloonEventCode, 0) when a
    // balloon timed out, (kBalloonEventCode, 1) when it was clicked.
    void SetBalloonMessage(UINT message) { m_nBalloonMessage = message; }
    // Shows a balloon on the icon; the shell's answer, FALSE without balloon support.
    BOOL ShowBalloon(LPCSTR text, LPCSTR title, DWORD iconFlags, UINT seconds);
    // TRUE when the icon is (now) out of the notification area.
    BOOL RemoveIcon();

    // Takes the window's taskbar button away and hides it; ShowFromTray undoes it.
    static void HideToTray(HWND window, BOOL animate);
    static void ShowFromTray(HWND window, BOOL animate);
    // Where the notification area is on the screen.
    static RECT GetTrayWndRect();

    // The icon's events (wParam its id, lParam the mouse or balloon event): 0 when
    // nothing could be done, 1 otherwise.
    virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetTargetWnd(HWND target) { m_hTarget = target; }
    // Default command of a double click: a position in the icon's menu (byPosition)
    // or a command id.
    void SetMenuDefaultItem(UINT item, BOOL byPosition) {
        m_nDefaultMenuItem = item;
        m_bDefaultByPosition = byPosition;
    }

    const NOTIFYICONDATAA& IconData() const { return m_iconData; }
    BOOL IsTrayAvailable() const { return m_bTrayAvailable; }
    BOOL IsHidden() const { return m_bHidden; }
    BOOL IsRemoved() const { return m_bRemoved; }
    BOOL IsPending() const { return m_bPending; }
    BOOL AreBalloonsAvailable() const { return m_bBalloonsAvailable; }

protected:
    // The shell call; tests give their own.
    virtual BOOL NotifyShell(DWORD message, NOTIFYICONDATAA* data) { return ::Shell_NotifyIconA(message, data); }
    // Adds the icon again when it is meant to be shown (after a shell restart) or
    // when an earlier add failed; onlyWhenPending limits it to the latter.
    void AddAgain(bool onlyWhenPending);

private:
    HWND Target() const;

    NOTIFYICONDATAA m_iconData = {};
    BOOL m_bTrayAvailable = FALSE;
    BOOL m_bHidden = TRUE;
    BOOL m_bRemoved = TRUE;
    BOOL m_bPending = FALSE;
    BOOL m_bBalloonsAvailable = FALSE;
    HWND m_hTarget = nullptr;
    UINT m_nDefaultMenuItem = 0;
    BOOL m_bDefaultByPosition = TRUE;
    UINT m_nCreationFlags = 0;
    UINT m_nBalloonMessage = 0;
    UINT m_nTaskbarCreatedMessage = 0;
};

}  // namespace wizet
