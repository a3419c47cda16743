/*
 * Ties a dialog window to its C++ object, modal or modeless. The object travels as the creation
 * parameter to StaticDlgProc, which subclasses the window on WM_INITDIALOG, so that later messages
 * go through WindowProc. Create first tries a window made ahead, which StartOn takes over instead.
 */
#include "classlib/Dialog.h"

#include "classlib/DialogsMadeAhead.h"

INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    m_modal = true;
    const INT_PTR result = ::DialogBoxParamW(m_hResource, MAKEINTRESOURCEW(m_templateId), ParentHwnd(),
                                             &CDialog::StaticDlgProc, reinterpret_cast<LPARAM>(this));
    m_modal = false;
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd) return FALSE;
    m_templateId = templateId;
    m_pParentWnd = parent;
    m_modal = false;
    if (HWND ahead = TakeDialogMadeAhead(m_hResource, m_templateId, ParentHwnd())) return StartOn(ahead);
    return ::CreateDialogParamW(m_hResource, MAKEINTRESOURCEW(m_templateId), ParentHwnd(), &CDialog::StaticDlgProc,
                                reinterpret_cast<LPARAM>(this)) != nullptr;
}

BOOL CDialog::StartOn(HWND ahead) {
    if (!SubclassWindow(ahead)) {
        ::DestroyWindow(ahead);
        return FALSE;
    }
    // Called directly, because no WM_INITDIALOG with this object as its parameter comes for a
    // window made ahead.
    OnInitDialog();
    // As a creation would have: a dialog that ended itself in OnInitDialog was not made.
    return m_hWnd && ::IsWindow(m_hWnd);
}

void CDialog::EndDialog(INT_PTR result) {
    if (!m_hWnd) return;
    // A modal dialog must end through the system's EndDialog, which makes DialogBoxParamW return
    // result; a modeless one is destroyed and result is dropped.
    if (m_modal) ::EndDialog(m_hWnd, result);
    else DestroyWindow();
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && OnCommand(wParam, lParam)) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // A modal dialog runs the system's own loop, which does the keyboard navigation itself.
    if (m_modal || !m_hWnd || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}

// The dialog manager's procedure: it only starts the object; once subclassed every
// message reaches CWnd::WindowProc first and the rest falls through to here.
INT_PTR CALLBACK CDialog::StaticDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
    // TRUE lets the system set the default focus.
    if (!dialog || !dialog->SubclassWindow(hwnd)) return TRUE;
    return dialog->OnInitDialog();
}
