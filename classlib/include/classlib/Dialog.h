// CDialog: a dialog made from a template in the module's resources, modal or modeless.
#pragma once

#include "classlib/Window.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr) : m_templateId(templateId), m_pParentWnd(parent) {}

    // Runs the dialog until EndDialog; the value given to EndDialog, or -1 when it
    // could not be created.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless, on a window of its template made ahead when one
    // waits (DialogsMadeAhead.h).
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(INT_PTR result);

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A modeless dialog gets the dialog manager's keyboard handling (Tab, Enter, Esc).
    BOOL PreTranslateMessage(MSG* msg) override;

    // The module whose resources hold the template (this module by default).
    HINSTANCE m_hResource = AfxGetResourceHandle();

protected:
    // WM_COMMAND from a control or menu; TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

private:
    // What WM_INITDIALOG does in a creation, on a window made ahead.
    BOOL StartOn(HWND ahead);
    static INT_PTR CALLBACK StaticDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND ParentHwnd() const { return m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr; }

    UINT m_templateId;
    CWnd* m_pParentWnd;
    bool m_modal = false;
};
