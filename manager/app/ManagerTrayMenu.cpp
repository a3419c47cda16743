// The tray menu of the manager's dialog: menu 129 with its texts, checks and the
// Enable and Language sub-menus filled from the options when it opens.
#include "ManagerResources.h"
#include "app/DialogRules.h"
#include "app/ManagerDlg.h"
#include "language/ManagerLanguages.h"
#include "registry/RegistryHelpers.h"

namespace {

// The positions in the menu template.
enum { kEnablePosition = 0, kOptionsPosition = 2, kAboutPosition = 3, kExitPosition = 4 };
// Zero-based places in the Options sub-menu. They must match the menu template: an entry inserted
// there shifts the ones after it.
enum { kUpdatePosition = 0, kLanguagePosition = 1, kTouchLcdPosition = 3, kTouchModePosition = 4,
       kReturnFocusPosition = 5, kTroubleshootPosition = 7 };

// MIIM_STRING alone changes only the text, so the item keeps its id, state and sub-menu. The
// const_cast is sound because the call only reads the text.
void SetTextAt(HMENU menu, UINT position, const CString& text) {
    MENUITEMINFOW item = {sizeof(item)};
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<LPWSTR>(text.GetString());
    SetMenuItemInfoW(menu, position, TRUE, &item);
}

void SetTextOf(HMENU menu, UINT command, const CString& text) {
    MENUITEMINFOW item = {sizeof(item)};
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<LPWSTR>(text.GetString());
    SetMenuItemInfoW(menu, command, FALSE, &item);
}

// Deletes at position 0 each time because the remaining items move up after a deletion.
void RemoveAll(HMENU menu) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
}

// Leaves at most one item checked; a position outside the menu clears every check.
void CheckPosition(HMENU menu, int position) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        CheckMenuItem(menu, i, MF_BYPOSITION | (i == position ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

// Loads a fresh menu for each opening, so no check, grayed item or language entry carries over
// from the last one. The chosen command is sent only after the menu is destroyed.
void CPalmoUIManagerDlg::OnTrayMenu(int x, int y) {
    if (!IsWindow()) return;
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_TRAY_MENU));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu, 0);
    auto text = [this](UINT id) { return m_pLanguage ? m_pLanguage->GetString(id) : CString(); };

    int enable[kModelRowCount];
    int useAsTouchMouse, touchMouseMode, returnFocus;
    {
        // Copies the options so that the lock is released before the menu is filled and shown;
        // TrackPopupMenu does not return until the menu closes.
        CSingleLock lock(&m_options.GetLock(), TRUE);
        for (int row = 0; row < kModelRowCount; ++row) enable[row] = m_options.Enable[row];
        useAsTouchMouse = m_options.UseAsTouchMouse;
        touchMouseMode = m_options.TouchMouseMode;
        returnFocus = m_options.ReturnFocus;
    }

    // Enable: the models already shown, checked while on.
    SetTextAt(popup, kEnablePosition, text(24));
    FillEnableMenu(GetSubMenu(popup, kEnablePosition), enable, text(25));

    // Options.
    SetTextAt(popup, kOptionsPosition, text(1));
    HMENU options = GetSubMenu(popup, kOptionsPosition);
    SetTextAt(options, kUpdatePosition, text(5));
    if (ReadCompanyId() == kCompanyNoUpdate) EnableMenuItem(options, kUpdatePosition, MF_BYPOSITION | MF_GRAYED);
    SetTextAt(options, kLanguagePosition, text(17));
    SetTextAt(options, kTouchLcdPosition, text(26));
    CheckMenuItem(options, kTouchLcdPosition, MF_BYPOSITION | (useAsTouchMouse ? MF_CHECKED : MF_UNCHECKED));
    SetTextAt(options, kTouchModePosition, text(27));
    SetTextAt(options, kReturnFocusPosition, text(30));
    // Both sub-menus can be opened only while the touch mouse option is on.
    const UINT touchState = MF_BYPOSITION | (useAsTouchMouse ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(options, kTouchModePosition, touchState);
    EnableMenuItem(options, kReturnFocusPosition, touchState);
    SetTextAt(options, kTroubleshootPosition, text(18));

    HMENU touchMode = GetSubMenu(options, kTouchModePosition);
    SetTextOf(touchMode, ID_TRAY_DRAW_MODE, text(28));
    SetTextOf(touchMode, ID_TRAY_SCROLL_MODE, text(29));
    // The option's value is used directly as the position of the item to check.
    CheckPosition(touchMode, touchMouseMode);

    HMENU returnFocusMenu = GetSubMenu(options, kReturnFocusPosition);
    SetTextOf(returnFocusMenu, ID_TRAY_RETURN_FOCUS_FIRST, text(31));
    // The command ids run on without a gap: first + 1 to + 3 stand for 50, 100 and 500
    // milliseconds, and first + 4 to + 8 for 1 to 5 seconds. The option is checked by position, so
    // the menu's order has to follow the same sequence.
    const int milliseconds[] = {50, 100, 500};
    for (int i = 0; i < 3; ++i) {
        CString entry;
        entry.Format(L"%d %s", milliseconds[i], text(32).GetString());
        SetTextOf(returnFocusMenu, ID_TRAY_RETURN_FOCUS_FIRST + 1 + i, entry);
    }
    for (int seconds = 1; seconds <= 5; ++seconds) {
        CString entry;
        entry.Format(L"%d %s", seconds, text(33).GetString());
        SetTextOf(returnFocusMenu, ID_TRAY_RETURN_FOCUS_FIRST + 3 + seconds, entry);
    }
    CheckPosition(returnFocusMenu, returnFocus);  // a value out of range checks nothing

    HMENU languages = GetSubMenu(options, kLanguagePosition);
    // The template's own entries go first; the list is then built from the languages found now.
    RemoveAll(languages);
    CStringArray names;
    GetLanguageList(names);
    // Without a language object, -1 matches no index and no entry is checked.
    const int selected = m_pLanguage ? m_pLanguage->GetSelected() : -1;
    // The command id carries the list index: the third name gets the base + 2.
    for (int i = 0; i < static_cast<int>(names.GetCount()); ++i)
        AppendMenuW(languages, MF_STRING | (i == selected ? MF_CHECKED : MF_UNCHECKED), kLanguageCommandBase + i,
                    names[i]);

    SetTextAt(popup, kAboutPosition, text(2));
    SetTextAt(popup, kExitPosition, text(3));
    SetMenuDefaultItem(popup, ID_TRAY_ABOUT, FALSE);

    // The menu closes when the user clicks elsewhere only while its owner is in front.
    SetForegroundWindow(m_hWnd);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu closes without a
    // choice.
    const UINT command = TrackPopupMenu(popup, TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD | TPM_NONOTIFY, x, y,
                                        0, m_hWnd, nullptr);
    // The empty message makes the thread switch back to its queue; without it, the next opening of
    // a tray menu may close at once.
    PostMessage(WM_NULL);
    // Destroying the loaded menu also frees its sub-menus, popup included.
    DestroyMenu(menu);
    if (command) SendMessage(WM_COMMAND, command, 0);
}
