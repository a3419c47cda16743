// The base of the manager's small modeless dialogs (about, update options,
// troubleshooting): made once on first use and kept; OK, Esc and the close box
// only hide them. Their texts come from the manager's language and are set again
// after a language change.
#pragma once

#include "classlib/Dialog.h"
#include "language/ManagerLanguage.h"

// The manager dialog's options request: wParam 0 save the options, 1 check for updates now.
constexpr UINT kOptionsRequestMessage = 0x8607;  // WM_APP + 1543
enum : WPARAM { kOptionsRequestSave = 0, kOptionsRequestCheckNow = 1 };

class CManagerModelessDialog : public CDialog {
public:
    // language may be null: every text is then empty.
    CManagerModelessDialog(UINT templateId, const CManagerLanguage* language, CWnd* parent)
        : CDialog(templateId, parent), m_pLanguage(language), m_pParent(parent), m_templateId(templateId) {}

    // Creates the dialog on first use, then shows it and brings it forward.
    BOOL ShowDialog();
    // Sets every text of the dialog from the current language.
    virtual void ApplyLanguage() = 0;

    void OnOK() override { ShowWindow(SW_HIDE); }
    void OnCancel() override { ShowWindow(SW_HIDE); }

protected:
    CString Text(UINT id) const { return m_pLanguage ? m_pLanguage->GetString(id) : CString(); }
    void SetItemText(int control, const CString& text) { ::SetDlgItemTextW(m_hWnd, control, text); }
    HWND OwnerHwnd() const { return m_pParent ? m_pParent->GetSafeHwnd() : nullptr; }

    const CManagerLanguage* m_pLanguage;

private:
    CWnd* m_pParent;
    UINT m_templateId;
};
